// The annotations of an effect's GLSL file: comment lines starting with "//@" that declare what a C++ class
// would otherwise hold (identity, parameters, feature switches, standard-parameter defaults, memory passes,
// phases). One reader for the build's generator, the plug-in's set-up and fxview. Pure text work.
#pragma once

#include <string>
#include <vector>

namespace framework {

struct AnnotatedParam {
    enum class Kind { Range, Integer, Option, Switch };
    std::string name;
    Kind kind = Kind::Range;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;        // for an option or a switch: the index of the default label
    std::vector<std::string> labels;  // option labels; "Off", "On" for a switch
    int line = 0;
};

// A phase: the integral over time of a speed parameter, kept on the CPU in double and wrapped to one period.
struct AnnotatedPhase {
    std::string uniform;  // the uniform float the shader reads
    std::string speed;    // the effect's own parameter integrated, in units per second
    double period = 1.0;  // the phase runs from 0 up to this and wraps
    int line = 0;
};

struct StandardDefault {
    std::string name;  // a standard parameter, e.g. "Inertia"
    float value = 0.0f;
    int line = 0;
};

struct EffectDescription {
    // Identity, for the plug-in's information record; empty when the text does not say.
    std::string id;
    std::string name;
    int versionMajor = 1;
    int versionMinor = 0;

    std::vector<AnnotatedParam> params;
    bool offer3D = true;
    int autoDebrisMaterial = 0;  // the material "Auto" picks: 0 Fragment .. 9 Digital
    int maskDefaults = 0;        // 0 person by alpha, 1 person by luma key, 2 whole frame
    // The framework's generic inertia: on, off, or decided by the words rule ("bodyVel" or "inertia" in
    // the text switch it off) when the text does not say.
    enum class Inertia { ByWords, On, Off };
    Inertia inertia = Inertia::ByWords;
    std::vector<StandardDefault> standardDefaults;

    bool pre = false;
    float preScale = 0.5f;
    double preBudget = 1036800.0;
    int preWidth = 0;
    int preHeight = 0;
    bool state = false;
    float stateScale = 1.0f;
    int stateIterations = 1;
    int historyDepth = 0;
    float historyScale = 0.5f;
    float historyInterval = 0.1f;

    std::vector<AnnotatedPhase> phases;
};

struct AnnotationError {
    int line = 0;         // 1-based line of the effect's file
    std::string message;  // what was found and what is expected
};

struct AnnotationResult {
    EffectDescription description;
    std::vector<AnnotationError> errors;  // empty when every annotation was read
    bool ok() const { return errors.empty(); }
};

// Reads every "//@" line of an effect's text. Checks each annotation and what the annotations say together
// (names taken twice, a phase of a parameter that is not there, ...).
AnnotationResult readAnnotations(const std::string& text);

// The ten debris materials "Auto" may pick, in order; and the standard parameters' names.
const std::vector<std::string>& debrisMaterialNames();

// One row of the annotation reference (docs/effect-authors.md is written from these).
struct AnnotationForm {
    const char* keyword;
    const char* syntax;
    const char* example;
    const char* meaning;
};
const std::vector<AnnotationForm>& annotationForms();
// The reference as Markdown: the table of forms and the rules every annotation keeps.
std::string annotationReference();

}  // namespace framework

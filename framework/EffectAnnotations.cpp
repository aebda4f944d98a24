/*
 * Reads the //@ annotation lines of an effect's shader text into an EffectDescription and reports
 * each bad line with its number instead of stopping. readAnnotations numbers every line from 1 and
 * hands the text after the mark to a Reader. The Reader picks a handler by keyword and writes
 * straight into result.description. After the last line, finish() checks what needs the whole
 * text, such as phases that name parameters declared later. Errors collect in result.errors, so
 * one pass reports them all. annotationForms() supplies the keyword list and the Markdown
 * reference, while parsing rests on the Reader's own keyword dispatch, so a new keyword needs
 * both.
 */
#include "framework/EffectAnnotations.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "framework/StandardParams.h"

namespace framework {

namespace {

// The mark is three characters long, and readAnnotations drops exactly three with substr(3).
const char* const kMark = "//@";

// Drops spaces, tabs and carriage returns at both ends, so CRLF text reads the same as LF text; an
// all-blank string gives "".
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Lowers ASCII letters only, whatever the locale; keywords and on/off are compared through it.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The first word of `s` and what follows it, trimmed.
std::pair<std::string, std::string> firstWord(const std::string& s) {
    const std::string t = trim(s);
    const size_t end = t.find_first_of(" \t");
    // With no blank, the whole trimmed text is the word and the rest is empty, so "studio3d" gives
    // {"studio3d", ""}.
    if (end == std::string::npos) return {t, ""};
    return {t.substr(0, end), trim(t.substr(end))};
}

// Accepts a C-style identifier: a letter or _ first, then letters, digits or _. An empty string is
// rejected.
bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The whole trimmed text must be one finite number. "1.5x" stops strtod early and fails, an
// out-of-range value sets errno and fails, and "inf" or "nan" fail isfinite. out is written only
// on success.
bool readNumber(const std::string& s, double& out) {
    const std::string t = trim(s);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (errno != 0 || end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Accepts a whole number within a million either way, so the cast cannot overflow: "3.0" and "1e3"
// give 3 and 1000, while "3.5" fails.
bool readInt(const std::string& s, int& out) {
    double v = 0.0;
    if (!readNumber(s, v) || v != std::floor(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<int>(v);
    return true;
}

// Takes on or off in any letter case; anything else returns false and leaves out unchanged.
bool readOnOff(const std::string& s, bool& out) {
    const std::string t = lower(trim(s));
    if (t == "on") out = true;
    else if (t == "off") out = false;
    else return false;
    return true;
}

// Names the kit's prelude and the library already declare: a parameter of that name would not compile.
bool isTakenName(const std::string& n) {
    static const char* const kTaken[] = {"resolution", "time",    "deltaTime", "frame",   "bpm",      "phase",
                                         "inputTexture", "fragColor", "i_uv", "maxUV", "main", "PI", "TAU"};
    for (const char* t : kTaken)
        if (n == t) return true;
    // rfind(x, 0) == 0 is a case-sensitive prefix test: fxPre is taken, but Fxpre is not.
    return n.rfind("fx", 0) == 0 || n.rfind("FX_", 0) == 0 || n.rfind("gl_", 0) == 0;
}

// The table is built once, on first use, and shared by every later call.
const std::vector<kit::Param>& standardTable() {
    static const std::vector<kit::Param> table = standardParams({}, true, 0);
    return table;
}

// Turns one annotation line at a time into fields of the description; line_ is the number fail()
// attaches to each message.
class Reader {
public:
    explicit Reader(AnnotationResult& out) : out_(out), d_(out.description) {}

    // The keyword is matched in any case, but values reach the handler as written, so names and
    // labels stay case-sensitive. The unknown-keyword message lists the keywords in
    // annotationForms() table order.
    void line(int number, const std::string& body) {
        line_ = number;
        const auto [keyword, rest] = firstWord(body);
        const std::string k = lower(keyword);
        if (k == "id") id(rest);
        else if (k == "name") name(rest);
        else if (k == "version") version(rest);
        else if (k == "param") param(rest);
        else if (k == "studio3d") onOff(rest, d_.offer3D, "studio3d on or studio3d off");
        else if (k == "debris") debris(rest);
        else if (k == "mask") mask(rest);
        else if (k == "inertia") inertia(rest);
        else if (k == "default") standardDefault(rest);
        else if (k == "pre") pre(rest);
        else if (k == "state") state(rest);
        else if (k == "history") history(rest);
        else if (k == "phase") phase(rest);
        else {
            std::string keywords;
            for (const AnnotationForm& f : annotationForms()) keywords += std::string(keywords.empty() ? "" : ", ") + f.keyword;
            fail("unknown annotation '" + keyword + "': expected one of " + keywords);
        }
    }

    // What the annotations say together.
    void finish() {
        // Runs after every line, so a phase may name a parameter declared below it. line_ takes
        // each phase's own line so messages point at that phase. One phase can add two errors: a
        // bad speed and a name clash.
        for (const AnnotatedPhase& p : d_.phases) {
            const auto it = std::find_if(d_.params.begin(), d_.params.end(),
                                         [&](const AnnotatedParam& q) { return q.name == p.speed; });
            line_ = p.line;
            if (it == d_.params.end()) fail("phase " + p.uniform + ": no parameter '" + p.speed + "' of this effect to integrate");
            else if (it->kind != AnnotatedParam::Kind::Range && it->kind != AnnotatedParam::Kind::Integer)
                fail("phase " + p.uniform + ": '" + p.speed + "' is not a range or int parameter");
            for (const AnnotatedParam& q : d_.params)
                if (q.name == p.uniform) fail("phase " + p.uniform + ": the name is taken by a parameter");
        }
    }

private:
    // Records the error and carries on, so no failure stops later lines from being read.
    void fail(const std::string& message) { out_.errors.push_back({line_, message}); }

    // On failure, target keeps its old value.
    bool onOff(const std::string& rest, bool& target, const char* expected) {
        if (readOnOff(rest, target)) return true;
        fail(std::string("expected ") + expected + ", found '" + rest + "'");
        return false;
    }

    // Needs four characters from ! to ~, that is printable ASCII without the blank. The text is
    // already trimmed, so only an inner blank can break it, as in "VP T".
    void id(const std::string& rest) {
        if (rest.size() != 4 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '!' && c <= '~'; }))
            fail("id: expected four printable characters (e.g. //@ id VPST), found '" + rest + "'");
        else d_.id = rest;
    }

    void name(const std::string& rest) {
        std::string n = rest;
        // One pair of surrounding quotes is stripped first, so "Viz Poster" gives Viz Poster. A
        // lone quote is one character, so it is kept and then fails the printable check.
        if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
        const bool printable = std::all_of(n.begin(), n.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
        if (n.empty() || n.size() > 16 || !printable)
            fail("name: expected the host's name, 1 to 16 printable characters without quotes or backslashes, found '" + rest + "'");
        else d_.name = n;
    }

    void version(const std::string& rest) {
        const size_t dot = rest.find('.');
        int major = 0;
        int minor = 0;
        // Needs a dot with a whole number on each side. The find_first_of test rejects signs,
        // exponents and blanks that readInt would otherwise accept, as in 1e0.2. "1.2" gives 1 and
        // 2; "1.2.3" fails because 2.3 is not whole.
        if (dot == std::string::npos || !readInt(rest.substr(0, dot), major) || !readInt(rest.substr(dot + 1), minor) ||
            major < 0 || minor < 0 || rest.find_first_of("+-eE ") != std::string::npos)
            fail("version: expected major.minor (e.g. //@ version 1.0), found '" + rest + "'");
        d_.versionMajor = major;
        d_.versionMinor = minor;
    }

    // "<min>..<max>" into two numbers.
    bool range(const std::string& s, double& lo, double& hi) {
        const size_t dots = s.find("..");
        // lo must be strictly below hi: "2..8" and "-1..1" pass, but "1..1" fails. The first ..
        // splits, so "0.5..1" gives 0.5 and 1.
        return dots != std::string::npos && readNumber(s.substr(0, dots), lo) && readNumber(s.substr(dots + 2), hi) && lo < hi;
    }

    // Checks run in order: name form, reserved name, clash with a standard parameter (Motion_Sens
    // excepted), duplicate, then kind. The first failure returns without adding the parameter.
    void param(const std::string& rest) {
        const auto [pname, afterName] = firstWord(rest);
        AnnotatedParam p;
        p.name = pname;
        p.line = line_;
        if (!isIdentifier(pname) || pname.size() > 16) {
            fail("param: expected a name (letters, digits and _, at most 16) first, found '" + pname + "'");
            return;
        }
        if (isTakenName(pname)) {
            fail("param " + pname + ": the name is the framework's (no fx, FX_ or gl_ names, nor the kit's uniforms)");
            return;
        }
        for (const kit::Param& s : standardTable())
            if (s.name() == pname && pname != "Motion_Sens") {
                fail("param " + pname + ": a standard parameter of that name exists; change its default with //@ default");
                return;
            }
        for (const AnnotatedParam& q : d_.params)
            if (q.name == pname) {
                fail("param " + pname + ": declared twice (first on line " + std::to_string(q.line) + ")");
                return;
            }
        // Everything after the first = is the default, and with no = def is empty; an option label
        // therefore cannot hold an =.
        const size_t eq = afterName.find('=');
        const std::string form = trim(afterName.substr(0, eq));
        const std::string def = eq == std::string::npos ? "" : trim(afterName.substr(eq + 1));
        const auto [kind, kindRest] = firstWord(form);
        const std::string k = lower(kind);
        // Labels are split on | and trimmed, and an empty piece, such as the middle of A || B,
        // fails. A default is stored as its label's index, so Navy | Neon | Sepia = Neon gives
        // default 1 and maximum 2. Without a default, defaultValue keeps AnnotatedParam's initial
        // value.
        if (k == "option") {
            p.kind = AnnotatedParam::Kind::Option;
            std::stringstream ss(kindRest);
            std::string label;
            while (std::getline(ss, label, '|')) p.labels.push_back(trim(label));
            const bool empty = std::any_of(p.labels.begin(), p.labels.end(), [](const std::string& l) { return l.empty(); });
            if (p.labels.size() < 2 || empty) {
                fail("param " + pname + " option: expected two or more labels split by | (e.g. option Navy | Neon = Neon)");
                return;
            }
            if (!def.empty()) {
                const auto it = std::find(p.labels.begin(), p.labels.end(), def);
                if (it == p.labels.end()) {
                    fail("param " + pname + " option: the default '" + def + "' is not one of its labels");
                    return;
                }
                p.defaultValue = static_cast<float>(it - p.labels.begin());
            }
            p.maximum = static_cast<float>(p.labels.size() - 1);
        } else if (k == "switch") {
            p.kind = AnnotatedParam::Kind::Switch;
            p.labels = {"Off", "On"};
            bool on = false;
            // Nothing may follow switch before the =. With no =, def is empty and the switch
            // starts off. The value is read in any case, so = ON works.
            if (!kindRest.empty() || (!def.empty() && !readOnOff(def, on))) {
                fail("param " + pname + " switch: expected '= on' or '= off' after switch, found '" + afterName + "'");
                return;
            }
            p.defaultValue = on ? 1.0f : 0.0f;
        } else {
            // Any other first word makes a slider. After int, the range follows the keyword;
            // otherwise the whole form is the range. A default is required, because readNumber
            // fails on an empty def. Example: Levels 2..8 = 4 gives a Range from 2 to 8 starting
            // at 4, while Segments int 2..16 = 6.5 fails the whole-number test.
            const bool integer = k == "int";
            const std::string r = integer ? kindRest : form;
            double lo = 0.0;
            double hi = 0.0;
            double dv = 0.0;
            const char* expected = integer ? "int <min>..<max> = <default>, whole numbers" : "<min>..<max> = <default>";
            if (!range(r, lo, hi) || !readNumber(def, dv) || (integer && (lo != std::floor(lo) || hi != std::floor(hi) ||
                                                                          dv != std::floor(dv)))) {
                fail("param " + pname + ": expected " + std::string(expected) + " (or option, switch), found '" + afterName + "'");
                return;
            }
            // Bounds are inclusive: with 2..8, a default of 8 passes and 9 fails.
            if (dv < lo || dv > hi) {
                fail("param " + pname + ": the default " + def + " is outside " + r);
                return;
            }
            p.kind = integer ? AnnotatedParam::Kind::Integer : AnnotatedParam::Kind::Range;
            p.minimum = static_cast<float>(lo);
            p.maximum = static_cast<float>(hi);
            p.defaultValue = static_cast<float>(dv);
        }
        d_.params.push_back(p);
    }

    void debris(const std::string& rest) {
        const std::vector<std::string>& names = debrisMaterialNames();
        // Matches the whole text in any case, so leaf paper stores 2; the blanks inside must match
        // the table's single blank.
        for (size_t i = 0; i < names.size(); ++i)
            if (lower(names[i]) == lower(rest)) {
                d_.autoDebrisMaterial = static_cast<int>(i);
                return;
            }
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        fail("debris: expected the material Auto picks, one of " + list + "; found '" + rest + "'");
    }

    void mask(const std::string& rest) {
        const std::string m = lower(rest);
        // Stores 0, 1 or 2 for person, luma or frame, read in any case.
        if (m == "person") d_.maskDefaults = 0;
        else if (m == "luma") d_.maskDefaults = 1;
        else if (m == "frame") d_.maskDefaults = 2;
        else fail("mask: expected person, luma or frame, found '" + rest + "'");
    }

    void inertia(const std::string& rest) {
        bool on = false;
        // inertia stays as it was when the value is neither on nor off.
        if (onOff(rest, on, "inertia on or inertia off")) d_.inertia = on ? EffectDescription::Inertia::On : EffectDescription::Inertia::Off;
    }

    void standardDefault(const std::string& rest) {
        const size_t eq = rest.find('=');
        const std::string pname = trim(rest.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trim(rest.substr(eq + 1));
        const auto it = std::find_if(standardTable().begin(), standardTable().end(),
                                     [&](const kit::Param& p) { return p.name() == pname; });
        // The name must match a standard parameter exactly, case included, and an = is required.
        if (it == standardTable().end() || eq == std::string::npos) {
            fail("default: expected <standard parameter> = <value> (e.g. //@ default Inertia = 0), found '" + rest + "'");
            return;
        }
        StandardDefault sd{pname, 0.0f, line_};
        double v = 0.0;
        // A label default is stored as its index, and a number must lie inside the standard
        // parameter's range, ends included. Repeats are not checked, so two lines for one
        // parameter are both appended.
        if (it->kind() == kit::ParamKind::Option) {
            const auto& labels = it->labels();
            const auto at = std::find(labels.begin(), labels.end(), value);
            if (at == labels.end()) {
                fail("default " + pname + ": '" + value + "' is not one of its labels");
                return;
            }
            sd.value = static_cast<float>(at - labels.begin());
        } else if (!readNumber(value, v) || v < it->minimum() || v > it->maximum()) {
            fail("default " + pname + ": expected a number from " + std::to_string(it->minimum()) + " to " +
                 std::to_string(it->maximum()) + ", found '" + value + "'");
            return;
        } else {
            sd.value = static_cast<float>(v);
        }
        d_.standardDefaults.push_back(sd);
    }

    // "key value key value ..." for the memory passes; false (after a message) on anything else.
    template <class Apply>
    bool settings(const std::string& what, const std::string& rest, const char* form, Apply apply) {
        std::stringstream ss(rest);
        std::string key;
        std::string value;
        // Reads blank-separated pairs. A key without a value fails, an empty rest passes with
        // nothing set, and pairs before the failing one have already been applied.
        while (ss >> key) {
            if (!(ss >> value) || !apply(lower(key), value)) {
                fail(what + ": expected " + form + ", found '" + rest + "'");
                return false;
            }
        }
        return true;
    }

    void pre(const std::string& rest) {
        // pre is switched on before its settings are read, so a bare //@ pre turns the pass on
        // with the fields as they were.
        d_.pre = true;
        settings("pre", rest, "pre [scale 0.05..1] [budget <pixels>] [size <w>x<h>]", [&](const std::string& k, const std::string& v) {
            double x = 0.0;
            // The (assignment, true) form stores the value only after the range checks pass, and
            // it keeps the lambda returning bool.
            if (k == "scale") return readNumber(v, x) && x >= 0.05 && x <= 1.0 && (d_.preScale = static_cast<float>(x), true);
            if (k == "budget") return readNumber(v, x) && x >= 1024.0 && (d_.preBudget = x, true);
            if (k == "size") {
                const size_t by = v.find('x');
                // Width and height are whole numbers split at x, each from 1 to 4096, so size
                // 640x360 gives 640 by 360.
                return by != std::string::npos && readInt(v.substr(0, by), d_.preWidth) &&
                       readInt(v.substr(by + 1), d_.preHeight) && d_.preWidth >= 1 && d_.preHeight >= 1 &&
                       d_.preWidth <= 4096 && d_.preHeight <= 4096;
            }
            return false;
        });
    }

    void state(const std::string& rest) {
        // As with pre, a bare //@ state turns the state pass on.
        d_.state = true;
        settings("state", rest, "state [scale 0.05..1] [iterations 1..8]", [&](const std::string& k, const std::string& v) {
            double x = 0.0;
            if (k == "scale") return readNumber(v, x) && x >= 0.05 && x <= 1.0 && (d_.stateScale = static_cast<float>(x), true);
            if (k == "iterations") return readInt(v, d_.stateIterations) && d_.stateIterations >= 1 && d_.stateIterations <= 8;
            return false;
        });
    }

    void history(const std::string& rest) {
        const bool ok = settings("history", rest, "history depth 1..4 [scale 0.05..1] [interval <seconds>]",
                                 [&](const std::string& k, const std::string& v) {
                                     double x = 0.0;
                                     if (k == "depth") return readInt(v, d_.historyDepth) && d_.historyDepth >= 1 && d_.historyDepth <= 4;
                                     if (k == "scale")
                                         return readNumber(v, x) && x >= 0.05 && x <= 1.0 && (d_.historyScale = static_cast<float>(x), true);
                                     if (k == "interval")
                                         return readNumber(v, x) && x > 0.0 && x <= 10.0 && (d_.historyInterval = static_cast<float>(x), true);
                                     return false;
                                 });
        // Depth is the one required key. When the pairs parse but historyDepth is still 0, as
        // after history scale 0.5 with no depth set, the line fails.
        if (ok && d_.historyDepth == 0) fail("history: expected depth 1..4 (e.g. //@ history depth 2)");
    }

    void phase(const std::string& rest) {
        // <Uniform> = <Speed> [period <P>]
        const size_t eq = rest.find('=');
        AnnotatedPhase p;
        p.line = line_;
        p.uniform = trim(rest.substr(0, eq));
        std::stringstream ss(eq == std::string::npos ? "" : rest.substr(eq + 1));
        std::string key;
        std::string value;
        // The uniform must be a free identifier, and a speed word must follow the =; whether that
        // speed names a parameter is checked in finish().
        bool ok = eq != std::string::npos && isIdentifier(p.uniform) && !isTakenName(p.uniform) && static_cast<bool>(ss >> p.speed);
        while (ok && ss >> key) ok = lower(key) == "period" && ss >> value && readNumber(value, p.period) && p.period > 0.0;
        if (!ok) {
            fail("phase: expected <uniform> = <speed parameter> [period <p>] (e.g. //@ phase Spin = SpinSpeed period 1), found '" +
                 rest + "'");
            return;
        }
        // A uniform may be declared only once; a clash with a parameter name is checked in
        // finish().
        for (const AnnotatedPhase& q : d_.phases)
            if (q.uniform == p.uniform) {
                fail("phase " + p.uniform + ": declared twice (first on line " + std::to_string(q.line) + ")");
                return;
            }
        d_.phases.push_back(p);
    }

    AnnotationResult& out_;
    EffectDescription& d_;
    int line_ = 0;
};

}  // namespace

// The order is the index that the debris annotation stores and that effects pass to setupEffect (9
// is Digital, 2 is Leaf Paper), so reordering changes what those numbers pick.
const std::vector<std::string>& debrisMaterialNames() {
    static const std::vector<std::string> names = {"Fragment", "Solid", "Leaf Paper", "Water",     "Viscous",
                                                   "Gas Fire", "Light", "Sparks",     "Sand Dust", "Digital"};
    return names;
}

// There is one row per syntax, so param has four rows; the rows only describe the forms, and
// Reader::line does the parsing.
const std::vector<AnnotationForm>& annotationForms() {
    static const std::vector<AnnotationForm> forms = {
        {"id", "id <four characters>", "//@ id VPST",
         "The plug-in's unique identifier: four printable characters, none of them a blank. Needed for a one-file effect."},
        {"name", "name <host name>", "//@ name Viz Poster",
         "The name the host shows: 1 to 16 printable characters without quotes or backslashes. Needed for a one-file effect."},
        {"version", "version <major>.<minor>", "//@ version 1.2", "The plug-in's own version; 1.0 when not given."},
        {"param", "param <Name> <min>..<max> = <default>", "//@ param Levels 2..8 = 4",
         "A slider (FFGL range). The shader reads `uniform float <Name>` with the host's value as sent."},
        {"param", "param <Name> int <min>..<max> = <default>", "//@ param Segments int 2..16 = 6",
         "A slider of whole numbers: the shader reads the value rounded to the nearest whole number and kept inside "
         "<min>..<max>."},
        {"param", "param <Name> option <Label> | <Label> ... [= <Label>]", "//@ param Ink option Navy | Neon | Sepia = Navy",
         "A list of labels (FFGL option). The shader reads the index of the chosen label, 0 for the first (the default "
         "when none is given); the host may send any number: clamp it."},
        {"param", "param <Name> switch [= on|off]", "//@ param Mirror switch = on",
         "An Off/On option. The shader reads exactly 0.0 or 1.0 (off when not given)."},
        {"studio3d", "studio3d on|off", "//@ studio3d off",
         "Whether the 3D relief (`Studio_3D`) is offered; on when not given."},
        {"debris", "debris <material>", "//@ debris Leaf Paper",
         "The debris material the `Material` option \"Auto\" picks: Fragment (when not given), Solid, Leaf Paper, Water, "
         "Viscous, Gas Fire, Light, Sparks, Sand Dust or Digital."},
        {"mask", "mask person|luma|frame", "//@ mask frame",
         "The defaults of `Scope` and `Mask_Source`: the person keyed by alpha (when not given), the person keyed by "
         "luma, or the whole frame."},
        {"inertia", "inertia on|off", "//@ inertia off",
         "The framework's generic inertia (the effect rides the body with lag and overshoot). When not given, it is on "
         "unless the text names `bodyVel` or `inertia` anywhere, comments included."},
        {"default", "default <standard parameter> = <value or label>", "//@ default Inertia = 0",
         "This effect's default of a standard parameter: a number inside its range, or one of its labels."},
        {"pre", "pre [scale <s>] [budget <pixels>] [size <w>x<h>]", "//@ pre scale 0.25",
         "The pre pass (`fxPre`), once per frame: scale of the render size (0.05..1, 0.5), pixel budget (1036800), or "
         "a fixed size."},
        {"state", "state [scale <s>] [iterations <n>]", "//@ state iterations 2",
         "The state pass (`fxState`) with its memory of the previous frame: scale (0.05..1, 1) and passes per frame "
         "(1..8, 1)."},
        {"history", "history depth <n> [scale <s>] [interval <seconds>]", "//@ history depth 2 interval 0.2",
         "Echo history: the last 1..4 captured frames in `echoTex0`..`echoTex3`, at a scale (0.5) and a capture "
         "interval (0.1 s)."},
        {"phase", "phase <Uniform> = <Speed> [period <p>]", "//@ phase Spin = SpinSpeed period 1",
         "`uniform float <Uniform>`: the integral of the effect's own parameter <Speed> (units per second) over the "
         "frame clock, kept in double on the CPU and wrapped to 0..<p> (1 when not given). Turning the speed knob "
         "changes how fast it runs, never where it is."},
    };
    return forms;
}

std::string annotationReference() {
    std::string out =
        "An annotation is a comment line of the effect's text that starts with `//@` (blanks before it are "
        "allowed), then a keyword and its values. Keywords and the words on, off, int, option and switch are read "
        "in any letter case; names and labels exactly. A line the reader cannot read fails the build with the "
        "file, the line and what was expected.\n\n"
        "| Annotation | Example | Meaning |\n|---|---|---|\n";
    // A "|" inside a table cell is written "\|".
    auto cell = [](const char* text) {
        std::string c;
        for (const char* p = text; *p; ++p) c += *p == '|' ? std::string("\\|") : std::string(1, *p);
        return c;
    };
    for (const AnnotationForm& f : annotationForms())
        out += "| `//@ " + cell(f.syntax) + "` | `" + cell(f.example) + "` | " + cell(f.meaning) + " |\n";
    return out;
}

AnnotationResult readAnnotations(const std::string& text) {
    AnnotationResult result;
    Reader reader(result);
    std::stringstream ss(text);
    std::string line;
    int number = 0;
    // Every line counts toward number, annotation or not, so messages carry the line as the text
    // numbers it. Blanks before //@ are allowed, but a mark after code on the same line is not
    // read.
    while (std::getline(ss, line)) {
        ++number;
        const std::string t = trim(line);
        // The text after the mark may still start with a blank, which firstWord trims.
        if (t.rfind(kMark, 0) == 0) reader.line(number, t.substr(3));
    }
    reader.finish();
    return result;
}

}  // namespace framework

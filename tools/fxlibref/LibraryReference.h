// The shader library reference (docs/shader-library.md): every name an effect's text may use, read from the
// library's .glsl files with the comments above each declaration, after the lines the kit and the framework
// put in front of the library.
#pragma once

#include <string>
#include <vector>

namespace fxlibref {

struct LibraryFile {
    std::string name;  // as the page shows it, e.g. "shaderlib/common_head.glsl"
    std::string text;
};

// One run of declarations (functions without their bodies, uniforms, defines, structs) with the comment
// above it. A comment with no declaration under it (a file's introduction) has `declarations` empty.
struct DeclarationGroup {
    std::string comment;                    // the comment lines joined into one paragraph
    std::vector<std::string> declarations;  // one entry per declaration, as it stands in the file
    std::vector<std::string> names;         // the declared names, in the same order
};

// The declarations at file scope, grouped by blank lines and comments. Names beginning with "_" are the
// library's private helpers and are left out; a comment above nothing but private helpers moves to the next
// group that has no comment of its own.
std::vector<DeclarationGroup> readDeclarations(const std::string& text);

struct FrontLines {
    std::string prelude;    // the kit's prelude for an effect without parameters
    std::string effect;     // the framework's lines ahead of the library in the effect program
    std::string pre;        // ... in the pre program
    std::string state;      // ... in the state program
};

// The Markdown page.
std::string writeReference(const FrontLines& front, const std::vector<LibraryFile>& files);

}  // namespace fxlibref

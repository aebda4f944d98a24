#include "tools/fxlibref/LibraryReference.h"

#include <cctype>
#include <set>
#include <sstream>

namespace fxlibref {

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string trimRight(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(0, end);
}

std::string trim(const std::string& s) {
    size_t begin = 0;
    while (begin < s.size() && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    return trimRight(s.substr(begin));
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A line without its "//" comment (the library has no block comments).
std::string codeOf(const std::string& line) {
    const size_t at = line.find("//");
    return at == std::string::npos ? line : line.substr(0, at);
}

std::string commentOf(const std::string& line) {
    const size_t at = line.find("//");
    return at == std::string::npos ? "" : trim(line.substr(at + 2));
}

int braceBalance(const std::string& code) {
    int n = 0;
    for (const char c : code) n += c == '{' ? 1 : c == '}' ? -1 : 0;
    return n;
}

// The identifier that ends just before `end` (blanks skipped).
std::string identifierBefore(const std::string& s, size_t end) {
    while (end > 0 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    size_t begin = end;
    while (begin > 0 && identifierChar(s[begin - 1])) --begin;
    return s.substr(begin, end - begin);
}

bool isVariable(const std::string& code) {
    for (const char* qualifier : {"uniform ", "const ", "in ", "out "})
        if (startsWith(code, qualifier)) return true;
    // A variable with an initialiser may call a constructor after its "=".
    const size_t paren = code.find('(');
    const size_t equals = code.find('=');
    return paren == std::string::npos || (equals != std::string::npos && equals < paren);
}

// The name a declaration declares: a macro's name, a struct's, a function's (before its parameter list), or
// a variable's (before its array size, initialiser or semicolon).
std::string declaredName(const std::string& declaration) {
    const std::string code = trim(codeOf(declaration));
    std::istringstream words(code);
    std::string first, second;
    words >> first >> second;
    if (first == "#define" || first == "struct") {
        size_t n = 0;
        while (n < second.size() && identifierChar(second[n])) ++n;
        return second.substr(0, n);
    }
    if (!isVariable(code)) return identifierBefore(code, code.find('('));
    return identifierBefore(code, code.find_first_of("[=;"));
}

std::string joinComment(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        if (l.empty()) continue;
        if (!out.empty()) out += ' ';
        out += l;
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(trimRight(l));
    return out;
}

std::string codeBlock(const std::vector<std::string>& declarations) {
    std::string out = "```glsl\n";
    for (const std::string& d : declarations) out += d + "\n";
    return out + "```\n";
}

// The front lines as declarations: no comments there, one per line.
std::vector<std::string> frontDeclarations(const std::string& text, bool skipVersion) {
    std::vector<std::string> out;
    for (const std::string& l : lines(text)) {
        if (l.empty() || (skipVersion && startsWith(l, "#version"))) continue;
        out.push_back(l);
    }
    return out;
}

std::string nameList(const std::vector<std::string>& names) {
    std::set<std::string> seen;
    std::string out;
    for (const std::string& n : names) {
        if (n.empty() || !seen.insert(n).second) continue;
        if (!out.empty()) out += ", ";
        out += "`" + n + "`";
    }
    return out;
}

std::vector<std::string> namesOf(const std::vector<std::string>& declarations) {
    std::vector<std::string> out;
    for (const std::string& d : declarations) out.push_back(declaredName(d));
    return out;
}

}  // namespace

std::vector<DeclarationGroup> readDeclarations(const std::string& text) {
    std::vector<DeclarationGroup> out;
    std::vector<std::string> comment;
    DeclarationGroup group;
    bool hadPrivate = false;
    std::string carried;   // a comment above private helpers only, for the next group without one
    std::string pending;   // a declaration that goes on over further lines
    bool inStruct = false, inSignature = false, inVariable = false;
    int depth = 0;

    const auto add = [&](const std::string& declaration) {
        const std::string name = declaredName(declaration);
        if (startsWith(name, "_")) {
            hadPrivate = true;
            return;
        }
        group.declarations.push_back(declaration);
        group.names.push_back(name);
    };
    const auto flush = [&] {
        group.comment = joinComment(comment);
        if (!group.declarations.empty()) {
            if (group.comment.empty()) group.comment = carried;
            carried.clear();
            out.push_back(group);
        } else if (hadPrivate) {
            if (!group.comment.empty()) carried = group.comment;
        } else if (!group.comment.empty()) {
            out.push_back(group);  // prose: a comment with no declaration under it
        }
        group = DeclarationGroup{};
        comment.clear();
        hadPrivate = false;
    };
    // A function's signature, without its body.
    const auto signature = [&](const std::string& code, const std::string& trailing) {
        std::string s = trim(code.substr(0, code.find('{')));
        if (s.empty() || s.back() != ';') s += ";";
        return trailing.empty() ? s : s + "  // " + trailing;
    };

    for (const std::string& line : lines(text)) {
        const std::string code = codeOf(line);
        if (depth > 0) {
            if (inStruct) pending += "\n" + line;
            depth += braceBalance(code);
            if (depth == 0 && inStruct) {
                inStruct = false;
                add(pending);
            }
            continue;
        }
        if (inSignature || inVariable) {
            pending += inSignature ? " " + trim(code) : "\n" + line;
            if (inSignature && code.find_first_of("{;") != std::string::npos) {
                inSignature = false;
                depth += braceBalance(code);
                add(signature(pending, commentOf(line)));
            } else if (inVariable && code.find(';') != std::string::npos) {
                inVariable = false;
                add(pending);
            }
            continue;
        }
        const std::string t = trim(line);
        if (t.empty()) {
            flush();
            continue;
        }
        if (startsWith(t, "//")) {
            if (startsWith(t, "// -")) {  // a rule line between the library's parts
                flush();
                continue;
            }
            if (!group.declarations.empty() || hadPrivate) flush();
            comment.push_back(trim(t.substr(2)));
            continue;
        }
        const std::string c = trim(code);
        if (startsWith(c, "#")) {
            add(t);
        } else if (startsWith(c, "struct")) {
            pending = line;
            depth += braceBalance(code);
            inStruct = depth > 0;
            if (!inStruct) add(pending);
        } else if (isVariable(c)) {
            if (c.find(';') != std::string::npos) {
                add(line);
            } else {
                pending = line;
                inVariable = true;
            }
        } else if (c.find_first_of("{;") != std::string::npos) {
            depth += braceBalance(code);
            add(signature(c, commentOf(line)));
        } else {
            pending = c;
            inSignature = true;
        }
    }
    flush();
    return out;
}

std::string writeReference(const FrontLines& front, const std::vector<LibraryFile>& files) {
    const std::vector<std::string> prelude = frontDeclarations(front.prelude, true);
    const std::vector<std::string> effect = frontDeclarations(front.effect, false);
    std::vector<std::vector<DeclarationGroup>> groups;
    for (const LibraryFile& f : files) groups.push_back(readDeclarations(f.text));

    std::ostringstream page;
    page << "# Shader library reference\n\n"
            "<!-- Generated from the shader library's files and the lines the kit and the framework put in front "
            "of it,\n"
            "     by tools/fxlibref (`build/fxlibref --out docs/shader-library.md`). Do not edit by hand: the test\n"
            "     ShaderLibraryReference fails when this page and the library disagree; the descriptions are the\n"
            "     comments above each declaration in shaderlib/*.glsl. -->\n\n"
            "Every program made from an effect's text is compiled from, in this order: the kit's prelude, one "
            "`uniform float` per parameter, the framework's lines, the safe-math block, the library, the effect's "
            "text and the framework's `main()`. This page lists what comes before the effect's text, with the "
            "comments of the library's own files; an effect may use all of it (samplers only when their feature "
            "is on). Names beginning with `_` are the library's private helpers and are left out. How to write an "
            "effect with them: [effect-authors.md](effect-authors.md).\n\n";

    page << "| part | names |\n|---|---|\n";
    page << "| [the kit's prelude](#the-kits-prelude) | " << nameList(namesOf(prelude)) << ", and each parameter |\n";
    page << "| [the framework's lines](#the-frameworks-lines) | " << nameList(namesOf(effect)) << " |\n";
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<std::string> names;
        for (const DeclarationGroup& g : groups[i]) names.insert(names.end(), g.names.begin(), g.names.end());
        std::string anchor;
        for (const char c : files[i].name) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') anchor += c;
        }
        page << "| [`" << files[i].name << "`](#" << anchor << ") | " << nameList(names) << " |\n";
    }

    page << "\n## The kit's prelude\n\n"
            "Ahead of everything, in every program made from the effect's text (after `#version 410 core`), then "
            "one line per parameter of the effect, standard parameters included, in parameter order:\n\n"
         << codeBlock(prelude) << "```glsl\nuniform float <parameter name>;\n```\n";
    page << "\n## The framework's lines\n\n"
            "After the prelude, in the effect program (each feature define is 1 when its feature is on, 0 "
            "when it is off; shown on):\n\n"
         << codeBlock(effect)
         << "\nIn the pre program and the state program instead (effects that switch those passes on):\n\n"
         << codeBlock(frontDeclarations(front.pre, false)) << "\n"
         << codeBlock(frontDeclarations(front.state, false));

    for (size_t i = 0; i < files.size(); ++i) {
        page << "\n## " << files[i].name << "\n";
        for (const DeclarationGroup& g : groups[i]) {
            page << "\n";
            if (!g.comment.empty()) page << g.comment << "\n";
            if (!g.declarations.empty()) page << (g.comment.empty() ? "" : "\n") << codeBlock(g.declarations);
        }
    }
    return page.str();
}

}  // namespace fxlibref

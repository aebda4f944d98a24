// Where the performance log looks on Linux: the documents folder of the user's dirs file, then
// $HOME/Documents, each + /ZevER/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "tests/unit/PerfLogRig.h"

namespace {

// Each case runs a dirs-file text through documentsFolderFromUserDirs with "/home/vj" as the home
// folder. An empty expected string means no usable documents folder was found. For example,
// "$HOME/Dokumente" becomes "/home/vj/Dokumente", but "$HOME/" on its own yields "" rather than
// the home folder.
TEST(UserDirs, DocumentsFolder) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"relative to $HOME", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         "/home/vj/Dokumente"},
        {"absolute, trailing slash dropped", "XDG_DOCUMENTS_DIR=\"/data/docs/\"", "/data/docs"},
        {"indented; the last assignment wins", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\n  XDG_DOCUMENTS_DIR=\"$HOME/b\"",
         "/home/vj/b"},
        {"escaped quote kept", "XDG_DOCUMENTS_DIR=\"$HOME/say \\\"hi\\\"\"", "/home/vj/say \"hi\""},
        {"non-ASCII bytes kept", "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"", "/home/vj/Документы"},
        {"$HOME alone means disabled", "XDG_DOCUMENTS_DIR=\"$HOME/\"", ""},
        {"a comment", "# XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", ""},
        {"relative paths are not valid", "XDG_DOCUMENTS_DIR=\"Docs\"", ""},
        {"no quotes", "XDG_DOCUMENTS_DIR=$HOME/Docs", ""},
        {"unterminated", "XDG_DOCUMENTS_DIR=\"$HOME/Docs", ""},
        {"$HOMEX is not $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"", ""},
        {"empty text", "", ""},
    };
    // Each case's label is streamed into the failure message, so a failing row names itself.
    for (const Case& c : cases)
        EXPECT_EQ(platform::documentsFolderFromUserDirs(c.text, "/home/vj"), c.expected) << c.what;
}

// Sets environment variables for one test and puts the old values back.
class EnvScope {
public:
    // Only the first set of a name saves the old value, so repeated sets still restore the value
    // from before the test. A null value unsets the variable.
    void set(const char* name, const char* value) {
        // Without this check, a second set of the same name would save the test's own value as the
        // one to restore.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // nullopt records that the variable was absent, so the destructor unsets it instead of
            // setting it to an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Restores every variable touched through set. As a destructor it also runs when an ASSERT
    // leaves the test early.
    ~EnvScope() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    // Maps a variable name to its value before the test, or nullopt if it was not set.
    std::map<std::string, std::optional<std::string>> saved_;
};

// HOME and XDG_CONFIG_HOME point into a temporary folder, so the real user's dirs file is never
// read. The documents folder from the dirs file comes first, then $HOME/Documents. Each candidate
// gets the product name and a trailing slash.
TEST(ProductFolders, LinuxCandidates) {
    unittest::TempFolder tmp;
    const std::string home = tmp.path();
    std::filesystem::create_directories(home + "/cfg");
    EnvScope env;
    env.set("HOME", home.c_str());
    env.set("XDG_CONFIG_HOME", (home + "/cfg").c_str());

    using List = std::vector<std::string>;
    EXPECT_EQ(platform::productFolderCandidates("ZevER"), (List{home + "/Documents/ZevER/"})) << "no dirs file";

    // The temporary ofstream is flushed and closed at the end of the statement, so the file is
    // complete before the next call reads it.
    std::ofstream(home + "/cfg/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(platform::productFolderCandidates("ZevER"),
              (List{home + "/Dokumente/ZevER/", home + "/Documents/ZevER/"}));

    // When the dirs file names $HOME/Documents itself, both candidates are the same path, and it
    // appears once.
    std::ofstream(home + "/cfg/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    EXPECT_EQ(platform::productFolderCandidates("ZevER"), (List{home + "/Documents/ZevER/"})) << "no duplicate";

    // Without XDG_CONFIG_HOME the dirs file is read from $HOME/.config.
    env.set("XDG_CONFIG_HOME", nullptr);
    std::filesystem::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    EXPECT_EQ(platform::productFolderCandidates("ZevER"), (List{home + "/Docs/ZevER/", home + "/Documents/ZevER/"}));

    // With HOME unset, no candidate can be built at all.
    env.set("HOME", nullptr);
    EXPECT_TRUE(platform::productFolderCandidates("ZevER").empty()) << "no home: nothing known";
}

// The folder name holds a space and a non-ASCII letter, so the path is passed on as given.
TEST(ProductFolders, FilesByPath) {
    unittest::TempFolder tmp;
    const std::string folder = tmp.path() + "/Écrans ZevER/";
    EXPECT_FALSE(platform::fileExists(folder + "perf_on"));
    // Opening for append in a missing folder returns null, and the next check confirms the folder
    // was not made.
    EXPECT_EQ(platform::openForAppend(folder + "perf.log"), nullptr) << "the folder is never created";
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::filesystem::create_directory(folder);
    // Two separate open, write and close rounds: the second must add to the file, not truncate it,
    // which leaves two lines.
    for (const char* text : {"one\n", "two\n"}) {
        std::FILE* f = platform::openForAppend(folder + "perf.log");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    EXPECT_EQ(unittest::readLines(folder + "perf.log"), (std::vector<std::string>{"one", "two"})) << "appended";
    EXPECT_TRUE(platform::fileExists(folder + "perf.log"));
    // An empty path reports false.
    EXPECT_FALSE(platform::fileExists(""));
}

// Consecutive reads may be equal but never smaller.
TEST(MonotonicClock, NeverGoesBack) {
    double previous = platform::monotonicSeconds();
    for (int i = 0; i < 10000; ++i) {
        const double now = platform::monotonicSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    char text[32];
    platform::localTimeText(text, sizeof text);
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c would make sscanf return 7 if anything followed the seconds. A result of 6,
    // together with length 19 (4+1+2+1+2+1+2+1+2+1+2), pins the exact "YYYY-MM-DD HH:MM:SS" shape.
    EXPECT_EQ(std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail), 6) << text;
    EXPECT_EQ(std::strlen(text), 19u);
}

}  // namespace

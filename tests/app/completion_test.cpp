// The bash completions of pomu-plus and pomu-stages, run by bash's own
// completion machinery: bash-completion's library, `complete -p`, and each
// completion function called with COMP_WORDS, COMP_CWORD, COMP_LINE and
// COMP_POINT as bash sets them, against the built programs' --help and a
// folder of files of every kind an option takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ProgramRun.h"

namespace {

struct CompletionCase {
    const char* program;                 ///< "pomu-plus" or "pomu-stages"
    std::vector<std::string> words;      ///< the words after the program, the last one being completed
    std::vector<std::string> offered;    ///< what the completion offers, in any order
};

std::string quoted(const std::string& word) { return "'" + word + "'"; }

TEST(Completion, EachOptionCompletesWhatItTakes) {
    // Words as bash splits them: "--renderer=s" arrives as "--renderer" "=" "s".
    const std::vector<CompletionCase> cases = {
        {"pomu-plus", {"--renderer", ""}, {"auto", "software"}},
        {"pomu-plus", {"--renderer", "=", "s"}, {"software"}},
        {"pomu-plus", {"--edit", ""}, {"level.csv", "sub", "stage.json"}},
        {"pomu-plus", {"--edit", "st"}, {"stage.json"}},
        {"pomu-plus", {"--language", ""}, {"en", "ja", "ko", "zh"}},
        {"pomu-plus", {"--data-dir", ""}, {"sub"}},
        {"pomu-plus", {"--ren"}, {"--renderer"}},
        {"pomu-plus", {""}, {"pomu-plus://clear/"}},
        {"pomu-stages", {""}, {"canon", "check", "convert", "publish", "render", "sim", "soak", "solve"}},
        {"pomu-stages", {"solve", "3", "--map", ""}, {"map.png", "sub"}},
        {"pomu-stages", {"solve", "3", "--markdown", ""}, {"report.md", "sub"}},
        {"pomu-stages", {"solve", "3", "--json", ""}, {"stage.json", "sub"}},
        {"pomu-stages", {"render", "3", "-"}, {"--at", "--drop-at", "--size", "--strip", "--x", "-o"}},
        {"pomu-stages", {"render", "3", "--at", "1", "-o", ""}, {"map.png", "sub"}},
        {"pomu-stages", {"check", ""}, {"level.csv", "stage.json", "sub"}},
        {"pomu-stages", {"publish", ""}, {"sub"}},
    };

    programrun::TempDir dir;
    for (const char* file : {"map.png", "level.csv", "stage.json", "report.md", "notes.txt"})
        std::ofstream(dir / file) << "\n";
    std::filesystem::create_directory(dir / "sub");

    const std::string completions = std::string(POMU_SOURCE_DIR) + "/packaging/bash-completion/";
    std::ostringstream script;
    script << "source /usr/share/bash-completion/bash_completion\n"
           << "source " << quoted(completions + "pomu-plus") << "\n"
           << "source " << quoted(completions + "pomu-stages") << "\n"
           << "complete -p pomu-plus pomu-stages\n"
           << "cd " << quoted(dir.path.string()) << "\n"
           // Completes the last of the words for the program named first, as bash would.
           << "try() {\n"
           << "  local f; f=$(complete -p \"$(basename \"$1\")\" | sed 's/.*-F \\([^ ]*\\).*/\\1/')\n"
           << "  COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=()\n"
           << "  COMP_LINE=$(printf '%s ' \"$@\"); COMP_LINE=${COMP_LINE% }; COMP_LINE=${COMP_LINE// = /=}\n"
           << "  COMP_POINT=${#COMP_LINE}\n"
           << "  \"$f\" \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\" 2>/dev/null\n"
           << "  printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | tr '\\n' ' '; echo\n"
           << "}\n";
    for (const CompletionCase& c : cases) {
        script << "try " << quoted(std::string(POMU_BINARY_DIR) + (c.program == std::string("pomu-plus") ? "/app/" : "/tools/") + c.program);
        for (const std::string& w : c.words) script << " " << quoted(w);
        script << "\n";
    }
    std::ofstream(dir / "complete.sh") << script.str();

    programrun::RunResult result = programrun::run("/bin/bash", {dir / "complete.sh"}, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "complete -F _pomu_plus pomu-plus");
    std::getline(lines, line);
    EXPECT_EQ(line, "complete -F _pomu_stages pomu-stages");
    for (const CompletionCase& c : cases) {
        std::vector<std::string> offered = c.offered;
        std::sort(offered.begin(), offered.end());
        std::string expected;
        for (const std::string& o : offered) expected += o + " ";
        std::getline(lines, line);
        std::string typed = c.program;
        for (const std::string& w : c.words) typed += " " + w;
        EXPECT_EQ(line, expected) << typed;
    }
}

}  // namespace

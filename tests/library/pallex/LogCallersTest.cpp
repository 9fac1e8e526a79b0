// Every call in the sources of a print routine that ends its line itself
// (PxLogPrint, PxErrorPrint, PxErrorPrintFatal, KALVRET_LOG, and the objects'
// LogPrint and ErrorPrint) passes a format without a newline of its own at
// the end: one there prints an empty line after the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kRoutines[] = {"PxLogPrint", "PxErrorPrint", "PxErrorPrintFatal", "KALVRET_LOG", "LogPrint", "ErrorPrint"};

// The call's arguments from just after its '(' up to the matching ')',
// split at the top-level commas; string and character literals are kept
// whole. Empty when the text ends first.
std::vector<std::string> Arguments(const std::string& text, size_t open)
{
    std::vector<std::string> args(1);
    int depth = 0;
    for (size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            args.back() += text.substr(start, i - start + 1);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) return args;
            --depth;
        }
        if (c == ',' && depth == 0) {
            args.emplace_back();
            continue;
        }
        args.back() += c;
    }
    return {};
}

// The text of an argument made of string literals only (adjacent ones
// joined, escapes as written); false for anything else.
bool LiteralText(const std::string& arg, std::string* out)
{
    out->clear();
    size_t i = 0;
    bool any = false;
    while (true) {
        while (i < arg.size() && std::isspace(static_cast<unsigned char>(arg[i]))) ++i;
        if (i == arg.size()) return any;
        if (arg[i] != '"') return false;
        for (++i; i < arg.size() && arg[i] != '"'; ++i) {
            if (arg[i] == '\\' && i + 1 < arg.size()) *out += arg[i++];
            *out += arg[i];
        }
        ++i;
        any = true;
    }
}

struct Call {
    std::string where;
    std::string format;
};

// The calls of the routines in one file whose format is a literal.
std::vector<Call> LiteralCalls(const fs::path& file, const std::string& text)
{
    std::vector<Call> calls;
    for (const char* routine : kRoutines) {
        const std::string name = routine;
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const bool identStart = at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
            size_t open = at + name.size();
            if (identStart || open >= text.size() || std::isalnum(static_cast<unsigned char>(text[open])) || text[open] == '_')
                continue;
            while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
            if (open >= text.size() || text[open] != '(') continue;
            for (const std::string& arg : Arguments(text, open)) {
                std::string format;
                if (!LiteralText(arg, &format)) continue;
                const size_t line = size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n')) + 1;
                calls.push_back({file.string() + ":" + std::to_string(line), format});
                break;   // the first literal is the format
            }
        }
    }
    return calls;
}

bool EndsInNewline(const std::string& format)
{
    return format.size() >= 2 && format.compare(format.size() - 2, 2, "\\n") == 0;
}

TEST(LogCallers, TheScannerFindsAFormatEndingInANewline)
{
    const std::string text = "void f() {\n  PxLogPrint(\"a %d\"\n   \" b\\n\", g(1, 2));\n"
                             "  PxErrorPrint(3, \"c\");\n  MyPxLogPrint(\"skipped\\n\");\n  KALVRET_LOG(\"%s\", \"x\\n\");\n"
                             "  obj->LogPrint(\"d\\n\");\n}\n";
    const std::vector<Call> calls = LiteralCalls("probe.cpp", text);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].where, "probe.cpp:2");
    EXPECT_TRUE(EndsInNewline(calls[0].format));
    EXPECT_EQ(calls[1].format, "c");
    EXPECT_FALSE(EndsInNewline(calls[1].format));
    EXPECT_EQ(calls[2].format, "%s") << "the format, not a later argument";
    EXPECT_EQ(calls[3].where, "probe.cpp:7") << "an object's own log line";
    EXPECT_TRUE(EndsInNewline(calls[3].format));
}

TEST(LogCallers, NoFormatEndsInItsOwnNewline)
{
    const fs::path root = SHOOTER_SOURCE_ROOT;
    ASSERT_TRUE(fs::is_directory(root / "src")) << root;
    size_t seen = 0;
    std::vector<std::string> faults;
    for (const char* dir : {"src", "platform", "tools"}) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inl")) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            for (const Call& c : LiteralCalls(fs::relative(e.path(), root), text.str())) {
                ++seen;
                if (EndsInNewline(c.format)) faults.push_back(c.where + ": \"" + c.format + "\"");
            }
        }
    }
    EXPECT_GT(seen, 100u) << "the scan reached the calls";
    std::string list;
    for (const std::string& f : faults) list += f + "\n";
    EXPECT_TRUE(faults.empty()) << list;
}

}  // namespace

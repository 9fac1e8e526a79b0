// INI-style reader. The file is read byte by byte: printable means 0x20..0x7E;
// tab, CR, LF and bytes from 0x80 up are not printable.
#include "configure.h"
#include "PxFile.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

bool Printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

const configure::section& DummySection()
{
    static const configure::section s("dummy");
    return s;
}

const std::string& EmptyText()
{
    static const std::string s;
    return s;
}

void SkipLine(const std::string& t, size_t& pos)
{
    while (pos < t.size() && t[pos] != '\n') ++pos;
    if (pos < t.size()) ++pos;
}

// Outside brackets everything is skipped but "[" and ";"-comments; inside,
// non-printable bytes are dropped and "]" ends the name. At the end of the
// text the name read so far is discarded.
std::string ReadSectionName(const std::string& t, size_t& pos)
{
    while (pos < t.size()) {
        const char c = t[pos++];
        if (c == ';') SkipLine(t, pos);
        else if (c == '[') break;
    }
    std::string name;
    while (pos < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[pos++]);
        if (c == ']') return name;
        if (Printable(c)) name += char(c);
    }
    return std::string();
}

// Keys drop blanks and non-printable bytes; "=" ends the key; "[" is put back
// and ends the section; at the end of the text the key is discarded.
std::string ReadKey(const std::string& t, size_t& pos)
{
    std::string key;
    while (pos < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[pos]);
        if (c == '[') return std::string();
        ++pos;
        if (c == ';') SkipLine(t, pos);
        else if (c == '=') return key;
        else if (Printable(c) && c != ' ') key += char(c);
    }
    return std::string();
}

// The rest of the line, blanks and tabs trimmed at both ends.
std::string ReadValue(const std::string& t, size_t& pos)
{
    const size_t start = pos;
    while (pos < t.size() && t[pos] != '\n') ++pos;
    size_t end = pos;
    if (pos < t.size()) ++pos;
    size_t b = start;
    while (b < end && (t[b] == ' ' || t[b] == '\t')) ++b;
    while (end > b && (t[end - 1] == ' ' || t[end - 1] == '\t')) --end;
    return t.substr(b, end - b);
}

template <typename T>
T Convert(const std::string& text, T def)
{
    if (text.empty()) return def;
    kdistream in(text);
    T value{};
    in >> value;
    return in.fail() ? def : value;
}

}  // namespace

const kdistream& operator>>(const kdistream& in, std::string& out)
{
    auto& stream = const_cast<kdistream&>(in);
    out.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return in;
}

bool configure::section::read(const std::string& t, size_t& pos, size_t* badAt)
{
    while (pos < t.size()) {
        std::string key = ReadKey(t, pos);
        if (key.empty()) return true;
        const size_t keyEnd = pos;
        std::string value = ReadValue(t, pos);
        if (value.empty()) {
            *badAt = keyEnd;
            return false;
        }
        m_itemMap.push_back({std::move(key), std::move(value)});
    }
    return true;
}

const std::string& configure::section::find(const std::string& key) const
{
    for (const item& i : m_itemMap) {
        if (i.key == key) return i.value;
    }
    return EmptyText();
}

template <>
std::string configure::section::find<std::string>(const std::string& key, std::string def) const
{
    const std::string& text = find(key);
    if (text.empty()) return def;
    std::string out;
    kdistream(text) >> out;
    return out;
}

template <>
float configure::section::find<float>(const std::string& key, float def) const { return Convert(find(key), def); }
template <>
int configure::section::find<int>(const std::string& key, int def) const { return Convert(find(key), def); }
template <>
unsigned int configure::section::find<unsigned int>(const std::string& key, unsigned int def) const
{
    return Convert(find(key), def);
}
template <>
unsigned long configure::section::find<unsigned long>(const std::string& key, unsigned long def) const
{
    return Convert(find(key), def);
}
template <>
bool configure::section::find<bool>(const std::string& key, bool def) const { return Convert(find(key), def); }

configure::~configure() { clear(); }

void configure::clear()
{
    for (section* s : m_sectionList) delete s;
    m_sectionList.clear();
}

bool configure::loadFile(const char* path)
{
    m_errorLine = 0;
    FILE* f = PxFileOpenRegular(path);   // a directory or a pipe cannot be opened
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return loadText(text);
}

bool configure::loadText(const std::string& text)
{
    size_t pos = 0;
    m_errorLine = 0;
    do {
        auto* s = new section(ReadSectionName(text, pos));
        m_sectionList.push_back(s);
        size_t badAt = 0;
        if (!s->read(text, pos, &badAt)) {
            clear();
            m_errorLine = 1 + size_t(std::count(text.begin(), text.begin() + long(badAt), '\n'));
            return false;
        }
    } while (pos < text.size());
    return true;
}

const configure::section& configure::findSection(const std::string& name) const
{
    for (const section* s : m_sectionList) {
        if (s->name() == name) return *s;
    }
    return DummySection();
}

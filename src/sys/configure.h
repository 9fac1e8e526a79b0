// configure: the one reader of the game's INI-style files. A whole file is
// parsed into sections of key/value text items in file order; typed lookups
// convert a value only when asked and answer a default for anything missing.
#pragma once
#include <sstream>
#include <string>
#include <vector>

// A string stream over one value; a string extracted from it takes the whole
// remaining text, blanks included.
class kdistream : public std::istringstream {
public:
    explicit kdistream(const std::string& text) : std::istringstream(text) {}
};
const kdistream& operator>>(const kdistream& in, std::string& out);

class configure {
public:
    class section {
    public:
        struct item {
            std::string key;
            std::string value;
            bool operator==(const item& other) const { return key == other.key; }
        };

        explicit section(std::string name) : m_name(std::move(name)) {}
        const std::string& name() const { return m_name; }
        size_t getItemCount() const { return m_itemMap.size(); }
        const item& getItem(size_t i) const { return m_itemMap.at(i); }
        // The first item's value, or the shared empty text.
        const std::string& find(const std::string& key) const;

        // Typed lookups: the default when the value is missing or empty, or
        // when it cannot be converted at all.
        template <typename T>
        T find(const std::string& key, T def) const;

    private:
        friend class configure;
        bool read(const std::string& text, size_t& pos, size_t* badAt);
        std::string m_name;
        std::vector<item> m_itemMap;
    };

    configure() = default;
    ~configure();
    configure(const configure&) = delete;
    configure& operator=(const configure&) = delete;

    void clear();
    // Appends the file's sections. False when it cannot be opened; false with
    // every section deleted when a section fails to parse.
    bool loadFile(const char* path);
    // The same over text in memory.
    bool loadText(const std::string& text);
    // The line (from 1) of the item that failed the last load; 0 after a load
    // that parsed, or one that could not open its file.
    size_t errorLine() const { return m_errorLine; }
    size_t getSectionCount() const { return m_sectionList.size(); }
    const section& getSection(size_t i) const { return *m_sectionList.at(i); }
    // The first section of that name, or the shared empty section "dummy".
    const section& findSection(const std::string& name) const;

private:
    std::vector<section*> m_sectionList;
    size_t m_errorLine = 0;
};

template <>
std::string configure::section::find<std::string>(const std::string& key, std::string def) const;
template <>
float configure::section::find<float>(const std::string& key, float def) const;
template <>
int configure::section::find<int>(const std::string& key, int def) const;
template <>
unsigned int configure::section::find<unsigned int>(const std::string& key, unsigned int def) const;
template <>
unsigned long configure::section::find<unsigned long>(const std::string& key, unsigned long def) const;
template <>
bool configure::section::find<bool>(const std::string& key, bool def) const;

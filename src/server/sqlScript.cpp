/*
 * Works line by line without parsing SQL: each line goes into a buffer, which is handed over as
 * one statement when a line closes it. Comments above a statement stay in its text.
 */
#include "server/sqlScript.h"

namespace trigtest {
namespace {

// Blank lines pass as comments, so empty text gives true and the blank tail after the last
// statement adds nothing.
bool onlyComments(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line.substr(first, 2) != "--") return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

std::vector<std::string> splitStatements(std::string_view script) {
    std::vector<std::string> statements;
    std::string current;
    bool quoted = false;
    std::size_t at = 0;
    while (at < script.size()) {
        const std::size_t end = std::min(script.find('\n', at), script.size());
        std::string_view line = script.substr(at, end - at);
        at = end + 1;
        // A body opened and closed on one line flips the flag twice and leaves it as it was.
        for (std::size_t dollar = line.find("$$"); dollar != std::string_view::npos;
             dollar = line.find("$$", dollar + 2)) {
            quoted = !quoted;
        }
        current.append(line);
        current.push_back('\n');
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        // On a blank line the search gives npos; without the clip to the line's size substr would
        // throw.
        const bool comment = line.substr(std::min(line.find_first_not_of(" \t"), line.size())).starts_with("--");
        if (!quoted && !comment && !line.empty() && line.back() == ';') {
            if (!onlyComments(current)) statements.push_back(current);
            current.clear();
        }
    }
    // A last statement without its semicolon is still returned.
    if (!onlyComments(current)) statements.push_back(current);
    return statements;
}

}  // namespace trigtest

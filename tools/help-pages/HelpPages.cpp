// Writes the supported-instruments help page from the model registry itself:
// the page's template with its line "@MODELS@" replaced by one table row per
// viewer (the model's name and the model codes it serves), in the order of
// the names. A model added to the registry is on the page at the next build.
//
//   help_pages <template> <output>
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TModelRow {
    std::string Name;
    std::vector<std::int32_t> Codes;
};

// A viewer's model is its class name without the viewers' prefix.
std::string ModelName(const TVwrBaseInstrument& viewer)
{
    std::string_view name = viewer.ClassName();
    constexpr std::string_view prefix = "TVwr";
    if (name.substr(0, prefix.size()) == prefix)
        name.remove_prefix(prefix.size());
    return std::string(name);
}

std::string Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::vector<TModelRow> Models(const TManipulaModelos& registry)
{
    std::vector<TModelRow> rows;
    std::vector<const TVwrBaseInstrument*> seen;
    for (std::int32_t code = 1; code <= 83; ++code) {
        const TVwrBaseInstrument* viewer = registry.GetViewer(code);
        if (!viewer)
            continue;
        const auto at = std::find(seen.begin(), seen.end(), viewer);
        if (at != seen.end()) {
            rows[static_cast<std::size_t>(at - seen.begin())].Codes.push_back(code);
            continue;
        }
        seen.push_back(viewer);
        rows.push_back({ModelName(*viewer), {code}});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TModelRow& a, const TModelRow& b) {
        return std::lexicographical_compare(a.Name.begin(), a.Name.end(), b.Name.begin(), b.Name.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
    return rows;
}

std::string TableRows(const std::vector<TModelRow>& models)
{
    std::string out;
    for (const TModelRow& model : models) {
        out += "<tr><td>" + Escaped(model.Name) + "</td><td>";
        for (std::size_t i = 0; i < model.Codes.size(); ++i)
            out += (i ? ", " : "") + std::to_string(model.Codes[i]);
        out += "</td></tr>\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: help_pages <template> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "help_pages: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream page;
    const TManipulaModelos registry(nullptr);
    const std::string rows = TableRows(Models(registry));
    bool placed = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("@MODELS@") != std::string::npos) {
            page << rows;
            placed = true;
        } else {
            page << line << '\n';
        }
    }
    if (!placed) {
        std::cerr << "help_pages: " << argv[1] << " has no line @MODELS@\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page.str();
    out.close();
    if (!out) {
        std::cerr << "help_pages: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

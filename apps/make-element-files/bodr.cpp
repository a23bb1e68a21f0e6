/*
 * Reads the Blue Obelisk element and isotope XML by plain text search instead of a full XML
 * parser. Each <atom> or <isotope> block is cut out up to its end tag, and every bo:-prefixed
 * dictRef inside it becomes an entry of a string map, with units stored under a ".units" key.
 * Atomic and mass numbers are read from these maps with std::stoi, so a non-numeric one throws.
 * FillFrom then merges a second isotope list into the first, matched by element and mass number,
 * adding only what the first lacks.
 */
#include "bodr.h"

#include <map>
#include <stdexcept>
#include <string>

namespace termika::elementfiles {
namespace {

    // The text of attribute `name` inside the tag that starts at `from`.
    std::optional<std::string> Attribute(const std::string& tag, const std::string& name)
    {
        // Looks for name=" anywhere in the tag text and returns what lies up to the next double
        // quote; a tag without the key gives nullopt.
        const std::string key = name + "=\"";
        const auto p = tag.find(key);
        if (p == std::string::npos)
            return std::nullopt;
        const auto end = tag.find('"', p + key.size());
        return tag.substr(p + key.size(), end - p - key.size());
    }

    std::string Trim(const std::string& s)
    {
        // Strips spaces, tabs and line breaks at both ends; text made only of these gives an empty
        // string.
        const auto b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos)
            return {};
        return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    }

    // Every <scalar dictRef="bo:X" ...>text</scalar> (and <label dictRef="bo:X" value="..."/>)
    // inside [begin, end) of the document.
    std::map<std::string, std::string> Scalars(const std::string& xml, std::size_t begin, std::size_t end)
    {
        std::map<std::string, std::string> out;
        // Walks from one '<' to the next; a tag that reaches past `end` stops the scan, so only
        // tags wholly inside the block are read.
        for (std::size_t p = xml.find('<', begin); p != std::string::npos && p < end; p = xml.find('<', p + 1)) {
            const auto close = xml.find('>', p);
            if (close == std::string::npos || close > end)
                break;
            const std::string tag = xml.substr(p, close - p + 1);
            const auto ref = Attribute(tag, "dictRef");
            // Tags without a bo: dictRef, such as the enclosing <atom> or end tags, are skipped.
            if (!ref || ref->rfind("bo:", 0) != 0)
                continue;
            const std::string key = ref->substr(3);
            // A label carries its value in an attribute, not as element text.
            if (tag.rfind("<label", 0) == 0) {
                if (const auto v = Attribute(tag, "value"))
                    out[key] = *v;
            } else if (tag.size() > 2 && tag[tag.size() - 2] == '/') {
                // An empty element (<scalar dictRef="bo:ecDecay"/>) says the property is there
                // without a value: a decay mode without its energy.
                out.emplace(key, std::string());
            } else if (tag.back() == '>') {
                // The text runs to the next '<', the element's end tag: <scalar dictRef="bo:mass"
                // units="units:atmass"> 9.012 </scalar> stores mass = "9.012" and mass.units =
                // "units:atmass". A later element with the same key replaces an earlier one, while
                // an empty element never replaces a value.
                const auto textEnd = xml.find('<', close);
                out[key] = Trim(xml.substr(close + 1, textEnd - close - 1));
                if (const auto units = Attribute(tag, "units"))
                    out[key + ".units"] = *units; // a value means nothing without its unit
            }
        }
        return out;
    }

} // namespace

std::map<int, BodrElement> ParseElements(const std::string& xml)
{
    std::map<int, BodrElement> elements;
    // Each block runs to the first </atom> after its start; a missing end tag aborts the whole
    // parse.
    for (std::size_t p = xml.find("<atom "); p != std::string::npos; p = xml.find("<atom ", p + 1)) {
        const auto end = xml.find("</atom>", p);
        if (end == std::string::npos)
            throw std::runtime_error("elements.xml: <atom> without its end");
        BodrElement e;
        e.scalars = Scalars(xml, p, end);
        // operator[] inserts an empty symbol entry when the block has none, leaving symbol empty.
        e.symbol = e.scalars["symbol"];
        // A block without an atomic number counts as 0 and is dropped below; a repeated atomic
        // number replaces the earlier element.
        e.number = std::stoi(e.scalars.count("atomicNumber") ? e.scalars["atomicNumber"] : "0");
        if (e.number > 0)
            elements[e.number] = std::move(e);
    }
    return elements;
}

std::vector<BodrIsotope> ParseIsotopes(const std::string& xml)
{
    std::vector<BodrIsotope> isotopes;
    for (std::size_t p = xml.find("<isotope "); p != std::string::npos; p = xml.find("<isotope ", p + 1)) {
        const auto end = xml.find("</isotope>", p);
        if (end == std::string::npos)
            throw std::runtime_error("isotopes.xml: <isotope> without its end");
        // Only the opening tag is cut out, to read the mass number from its number attribute; the
        // atomic number comes from the scalars inside. Every isotope is kept, even one with
        // element 0.
        const std::string tag = xml.substr(p, xml.find('>', p) - p + 1);
        BodrIsotope iso;
        iso.massNumber = std::stoi(Attribute(tag, "number").value_or("0"));
        iso.scalars = Scalars(xml, p, end);
        iso.element = std::stoi(iso.scalars.count("atomicNumber") ? iso.scalars["atomicNumber"] : "0");
        isotopes.push_back(std::move(iso));
    }
    return isotopes;
}

namespace {

    // A number and nothing else: "7-86e-22" is no half-life.
    bool WholeNumber(const std::string& text)
    {
        // Rejects text that std::stod parses only in part: for "7-86e-22" it stops after the 7, so
        // 1 of 8 characters is used and the text is refused. Text that does not start as a number
        // throws and counts as false.
        if (text.empty())
            return false;
        std::size_t used = 0;
        try {
            (void)std::stod(text, &used);
        } catch (const std::exception&) {
            return false;
        }
        return used == text.size();
    }

} // namespace

// Needs at least one character before "Decay", so the bare key "Decay" is no mode.
bool IsDecayKey(const std::string& key) { return key.size() > 5 && key.compare(key.size() - 5, 5, "Decay") == 0; }

void FillFrom(std::vector<BodrIsotope>& isotopes, const std::vector<BodrIsotope>& more)
{
    // With duplicate element and mass pairs in the second list the first one wins, since emplace
    // does not replace.
    std::map<std::pair<int, int>, const BodrIsotope*> index;
    for (const BodrIsotope& m : more)
        index.emplace(std::pair { m.element, m.massNumber }, &m);
    for (BodrIsotope& iso : isotopes) {
        const auto it = index.find({ iso.element, iso.massNumber });
        if (it == index.end())
            continue;
        const auto& other = it->second->scalars;
        // A half-life is copied only where the isotope has none and the other value is wholly
        // numeric; its unit must be one of the two spellings of seconds, and it is stored in the
        // spelling HalfLifeSeconds reads as seconds.
        if (!iso.scalars.count("halfLife") && other.count("halfLife") && WholeNumber(other.at("halfLife"))) {
            const auto unit = other.find("halfLife.units");
            const std::string u = unit == other.end() ? "" : unit->second;
            if (u == "si:Units:s" || u == "siUnits:s") {
                iso.scalars["halfLife"] = other.at("halfLife");
                iso.scalars["halfLife.units"] = "siUnits:s";
            }
        }
        // Decay modes are copied as a whole set, empty values included, only when the isotope has
        // no decay key at all, so modes from the two lists are never mixed.
        bool hasDecay = false;
        for (const auto& [key, value] : iso.scalars)
            hasDecay = hasDecay || IsDecayKey(key);
        if (!hasDecay)
            for (const auto& [key, value] : other)
                if (IsDecayKey(key))
                    iso.scalars[key] = value;
    }
}

} // namespace termika::elementfiles

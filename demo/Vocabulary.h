// The words the demo catalogue is written in: Russian genre names, show titles built from an
// adjective and a noun that agree in gender (with the matching original English title), short
// descriptions and episode titles. Every choice is drawn from the generator handed in, so a
// seed always gives the same texts. Some words carry "ё" and "й" on purpose: searching and
// sorting must cope with them.
#pragma once

#include "demo/Random.h"

#include <string>
#include <vector>

namespace Demo {

class Vocabulary {
public:
    struct Title {
        std::string russian;
        std::string original;
    };

    // Genre names in the order of their identifiers (the first is genre 1).
    static const std::vector<std::string>& genreNames();
    static Title showTitle(Random& random);
    static std::string description(Random& random, const std::string& title);
    static std::string episodeTitle(Random& random);
};

} // namespace Demo

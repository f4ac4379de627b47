#include "bench/json/CatalogueDocument.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace Bench {

namespace {

class Random {
public:
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return size_t(next() % n); }

private:
    uint64_t m_state = 20130917;
};

constexpr std::string_view kWords[] = {
    "Игра",      "престолов", "Ходячие", "мертвецы",     "Во",
    "все",       "тяжкие",    "Доктор",  "Кто",          "Остаться",
    "в",         "живых",     "Теория",  "большого",     "взрыва",
    "Друзья",    "Как",       "я",       "встретил",     "вашу",
    "маму",      "Шерлок",    "Декстер", "Родина",       "Сверхъестественное",
    "Клиника",   "Под",       "куполом", "Карточный",    "домик",
    "Тюрьма",    "Побег",     "Город",   "Ночь",         "Тайны",
    "Смоллвиля", "Сотня",     "Обмани",  "меня",         "Звёздный",
    "путь",      "Герои",     "Викинги", "Американская", "история",
    "ужасов",    "Мыслить",
};

constexpr std::string_view kDescriptionWords[] = {
    "семья",    "город",  "тайна",     "герой",      "судьба",     "борьба",     "за",
    "власть",   "и",      "любовь",    "на",         "краю",       "света",      "после",
    "того",     "как",    "всё",       "изменилось", "полиция",    "расследует", "загадочное",
    "убийство", "в",      "маленьком", "городке",    "где",        "каждый",     "хранит",
    "свой",     "секрет", "новый",     "сезон",      "начинается", "с",          "неожиданного",
};

constexpr std::string_view kEnglish[] = {"Game",     "of",     "Thrones", "Walking", "Dead",
                                         "Breaking", "Bad",    "Doctor",  "Who",     "Lost",
                                         "House",    "Prison", "Break",   "Heroes"};

template <size_t N>
void appendWords(std::string& out, Random& random, const std::string_view (&words)[N], size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += words[random.below(N)];
    }
}

} // namespace

std::string makeCatalogueDocument(size_t showCount)
{
    Random random;
    std::string out;
    out.reserve(showCount * 560);
    out += '[';
    char buffer[128];
    for (size_t i = 0; i < showCount; ++i) {
        unsigned id = unsigned(1000 + i * 7);
        if (i)
            out += ',';
        std::snprintf(buffer, sizeof buffer, "{\"id\":%u,\"active\":%d,", id, random.below(10) ? 1 : 0);
        out += buffer;
        std::snprintf(buffer, sizeof buffer,
                      "\"poster\":\"http:\\/\\/127.0.0.1\\/images\\/posters\\/%u\\/%u_big.jpg\",", id % 97,
                      id);
        out += buffer;
        out += "\"title\":\"";
        appendWords(out, random, kWords, 2 + random.below(3));
        if (random.below(8) == 0)
            out += " \\\"Сезон\\\"";
        out += "\",\"title_orig\":\"";
        appendWords(out, random, kEnglish, 2 + random.below(2));
        out += "\",\"descr\":\"";
        appendWords(out, random, kDescriptionWords, 14 + random.below(14));
        std::snprintf(buffer, sizeof buffer, "\",\"rating\":%zu.%zu,\"imdb\":%zu.%zu,\"seasons\":%zu,",
                      4 + random.below(6), random.below(10), 5 + random.below(5), random.below(10),
                      1 + random.below(12));
        out += buffer;
        std::snprintf(buffer, sizeof buffer, "\"year\":%zu,\"zero_season\":%s,\"cats\":\"%zu#%zu#%zu\"}",
                      1990 + random.below(24), random.below(5) ? "false" : "true", 1 + random.below(30),
                      1 + random.below(30), 1 + random.below(30));
        out += buffer;
    }
    out += ']';
    return out;
}

} // namespace Bench

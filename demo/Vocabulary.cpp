#include "demo/Vocabulary.h"

#include <array>

namespace Demo {

namespace {

enum Gender { Masculine, Feminine, Neuter };

struct Adjective {
    std::array<const char*, 3> forms; // by Gender
    const char* english;
};

struct Noun {
    const char* russian;
    Gender gender;
    const char* english;
};

struct Suffix {
    const char* russian;
    const char* english;
};

const Adjective s_adjectives[] = {
    {{"Тёмный", "Тёмная", "Тёмное"}, "Dark"},        {{"Тайный", "Тайная", "Тайное"}, "Secret"},
    {{"Далёкий", "Далёкая", "Далёкое"}, "Distant"},  {{"Последний", "Последняя", "Последнее"}, "Last"},
    {{"Холодный", "Холодная", "Холодное"}, "Cold"},  {{"Северный", "Северная", "Северное"}, "Northern"},
    {{"Зелёный", "Зелёная", "Зелёное"}, "Green"},    {{"Новый", "Новая", "Новое"}, "New"},
    {{"Чужой", "Чужая", "Чужое"}, "Foreign"},        {{"Старый", "Старая", "Старое"}, "Old"},
    {{"Ночной", "Ночная", "Ночное"}, "Night"},       {{"Морской", "Морская", "Морское"}, "Sea"},
    {{"Стальной", "Стальная", "Стальное"}, "Steel"}, {{"Весёлый", "Весёлая", "Весёлое"}, "Merry"},
    {{"Золотой", "Золотая", "Золотое"}, "Golden"},   {{"Звёздный", "Звёздная", "Звёздное"}, "Starry"},
    {{"Красный", "Красная", "Красное"}, "Red"},      {{"Тихий", "Тихая", "Тихое"}, "Quiet"},
};

const Noun s_nouns[] = {
    {"город", Masculine, "City"},       {"остров", Masculine, "Island"},
    {"след", Masculine, "Trace"},       {"закон", Masculine, "Law"},
    {"доктор", Masculine, "Doctor"},    {"берег", Masculine, "Shore"},
    {"край", Masculine, "Land"},        {"патруль", Masculine, "Patrol"},
    {"отель", Masculine, "Hotel"},      {"район", Masculine, "District"},
    {"рейс", Masculine, "Flight"},      {"граница", Feminine, "Border"},
    {"тайна", Feminine, "Mystery"},     {"станция", Feminine, "Station"},
    {"улица", Feminine, "Street"},      {"семья", Feminine, "Family"},
    {"ночь", Feminine, "Night"},        {"река", Feminine, "River"},
    {"империя", Feminine, "Empire"},    {"больница", Feminine, "Hospital"},
    {"команда", Feminine, "Team"},      {"море", Neuter, "Sea"},
    {"наследие", Neuter, "Legacy"},     {"дело", Neuter, "Case"},
    {"королевство", Neuter, "Kingdom"}, {"агентство", Neuter, "Agency"},
    {"убежище", Neuter, "Shelter"},
};

// Most titles have no suffix; the empty entries weigh the draw towards that.
const Suffix s_suffixes[] = {
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {": Возвращение", ": The Return"},
    {": Новая глава", ": A New Chapter"},
    {" 2", " 2"},
    {": Перезагрузка", ": Reboot"},
};

const char* const s_who[] = {
    "молодой следователь", "бывший военный врач", "семья из Йошкар-Олы", "команда учёных",
    "упрямый журналист",   "отставной капитан",   "юная наследница",     "молчаливый таксист",
};

const char* const s_does[] = {
    "пытается раскрыть тайну исчезновения соседа", "ищет правду о своём прошлом", "начинает новую жизнь",
    "расследует загадочные преступления",          "борется за своё наследство",  "ищет дорогу домой",
};

const char* const s_where[] = {
    "в маленьком северном городке", "на далёком острове",       "в огромном мегаполисе", "на краю света",
    "в тихом приморском посёлке",   "в стенах старой больницы",
};

const char* const s_closings[] = {
    "Каждая серия открывает новую загадку.",        "Но чем ближе герои к цели, тем опаснее становится путь.",
    "Ёмкий и захватывающий сериал для всей семьи.", "Впереди — неожиданные союзы и горькие потери.",
    "Главные роли исполняют звёзды театра и кино.",
};

const char* const s_episodeTitles[] = {
    "Возвращение",    "Ночной гость",   "Старые долги",        "Чужой среди своих", "Точка невозврата",
    "Последний шанс", "Ёлки-палки",     "Тайный союз",         "Холодный расчёт",   "Письмо издалека",
    "Ложный след",    "Под прикрытием", "Йод и соль",          "Развязка",          "Семейные тайны",
    "Утро после",     "Шторм",          "Дальний родственник",
};

template <class T, size_t N> const T& pick(Random& random, const T (&items)[N])
{
    return items[random.below(N)];
}

} // namespace

const std::vector<std::string>& Vocabulary::genreNames()
{
    static const std::vector<std::string> names = {
        "Драма",     "Комедия",        "Детектив",    "Фантастика",   "Триллер",
        "Мелодрама", "Криминал",       "Приключения", "Ужасы",        "Фэнтези",
        "Боевик",    "Документальный", "Мультсериал", "Исторический", "Семейный",
    };
    return names;
}

Vocabulary::Title Vocabulary::showTitle(Random& random)
{
    const Adjective& adjective = pick(random, s_adjectives);
    const Noun& noun = pick(random, s_nouns);
    const Suffix& suffix = pick(random, s_suffixes);
    return {std::string(adjective.forms[noun.gender]) + " " + noun.russian + suffix.russian,
            std::string("The ") + adjective.english + " " + noun.english + suffix.english};
}

std::string Vocabulary::description(Random& random, const std::string& title)
{
    return "«" + title + "» — сериал о том, как " + pick(random, s_who) + " " + pick(random, s_does) + " " +
           pick(random, s_where) + ". " + pick(random, s_closings);
}

std::string Vocabulary::episodeTitle(Random& random)
{
    return pick(random, s_episodeTitles);
}

} // namespace Demo

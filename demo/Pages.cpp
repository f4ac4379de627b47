#include "demo/Pages.h"

#include "platform/foundation/String.h"

namespace Demo {

namespace {

std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           title +
           "</title>\n<style>body{font:15px sans-serif;margin:16px;color:#222}"
           "textarea{width:100%;box-sizing:border-box}</style>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

} // namespace

std::string Pages::reportProblem(const std::string& subject, const std::string& id,
                                 const std::string& version, const std::string& target)
{
    std::string about =
        subject.empty() ? "Материал № " + escapeHTML(id) : "Сериал «" + escapeHTML(subject) + "»";
    return page(
        "Сообщить о проблеме",
        "<h1>Сообщить о проблеме</h1>\n<p class=\"subject\">" + about + "</p>\n" +
            "<form method=\"post\" action=\"" + escapeHTML(target) + "\">\n" +
            "<label><input type=\"radio\" name=\"problem\" value=\"video\" checked> "
            "Видео не воспроизводится</label><br>\n"
            "<label><input type=\"radio\" name=\"problem\" value=\"voice\"> "
            "Нет звука или не та озвучка</label><br>\n"
            "<label><input type=\"radio\" name=\"problem\" value=\"info\"> "
            "Ошибка в описании</label><br>\n"
            "<textarea name=\"comment\" rows=\"4\" placeholder=\"Опишите, что случилось\"></textarea><br>\n"
            "<input type=\"submit\" value=\"Отправить\">\n</form>\n" +
            "<p class=\"version\">Версия приложения: " + escapeHTML(version) + "</p>\n");
}

std::string Pages::reportSent()
{
    return page("Спасибо",
                "<h1>Спасибо!</h1>\n<p>Сообщение отправлено, мы разберёмся в ближайшее время.</p>\n");
}

std::string Pages::alert(int id)
{
    return page("Новости сервиса", "<h1>Новости сервиса</h1>\n<p>Сообщение № " + std::to_string(id) +
                                       ": подробности о работе каталога и новых сериях.</p>\n");
}

std::string Pages::escapeHTML(const std::string& text)
{
    return Foundation::escapingHTML(text);
}

} // namespace Demo

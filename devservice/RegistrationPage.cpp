/*
 * Builds the two HTML answers of account registration as whole strings: the form, which posts to
 * /register, and the page shown once an account exists. Both put their body into one shared page
 * shell, and text handed in by the caller goes through HtmlText::Escape before it is joined to
 * markup.
 */
#include "devservice/RegistrationPage.h"

#include "devservice/HtmlText.h"

namespace devservice {

namespace {

// `body` is inserted as markup, unescaped, so outside text must be escaped before it gets here.
std::string Page(std::string_view body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<title>Wasp Party: create an account</title>"
           "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto}"
           "label{display:block;margin-top:1em}input{width:100%}"
           ".notice{color:#a33}</style></head><body>\n<h1>Create an account</h1>\n" +
           std::string(body) + "\n</body></html>\n";
}

}  // namespace

std::string RegistrationPage::Form(std::string_view notice, std::string_view email) {
    std::string body;
    if (!notice.empty()) body += "<p class=\"notice\">" + HtmlText::Escape(notice) + "</p>\n";
    // The field names here must stay the same as the ones the Register handler looks up in the
    // posted body.
    body +=
        "<form method=\"post\" action=\"/register\">\n"
        "<label>E-mail <input name=\"email\" type=\"email\" required value=\"" +
        HtmlText::Escape(email) +
        "\"></label>\n"
        "<label>Password (6 or more characters) <input name=\"password\" type=\"password\" "
        "required minlength=\"6\"></label>\n"
        "<label>First name <input name=\"firstname\"></label>\n"
        "<label>Last name <input name=\"lastname\"></label>\n"
        "<p><button type=\"submit\">Create the account</button></p>\n</form>";
    return Page(body);
}

std::string RegistrationPage::Done(std::string_view email) {
    return Page("<p>The account " + HtmlText::Escape(email) +
                " is ready. Sign in with it in the player's account tab.</p>");
}

}  // namespace devservice

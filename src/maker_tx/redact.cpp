/*
 * Walks a text from one "://" to the next and copies it, reducing what follows each to host and
 * path.
 */
#include "maker_tx/redact.hpp"

namespace quindarex::maker_tx {

namespace {

bool ends_url(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == ')' || c == '>';
}

}  // namespace

std::string strip_url_secrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t sep = text.find("://", i);
        if (sep == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::size_t start = sep + 3;
        out.append(text.substr(i, start - i));
        std::size_t end = start;
        while (end < text.size() && !ends_url(text[end])) ++end;
        std::string_view url = text.substr(start, end - start);
        // Splitting off the authority first keeps an "@" in the path from being taken for
        // user-info: "user:pw@host/v1?k=x#y" becomes "host/v1".
        std::size_t auth_end = url.find_first_of("/?#");
        std::string_view authority = url.substr(0, auth_end);
        std::string_view rest = auth_end == std::string_view::npos ? std::string_view{} : url.substr(auth_end);
        // The last "@" counts, so a password holding one is dropped whole.
        if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
        if (auto q = rest.find_first_of("?#"); q != std::string_view::npos) rest = rest.substr(0, q);
        out.append(authority);
        out.append(rest);
        // The ending character is not skipped: the next round copies it with the text that
        // follows.
        i = end;
    }
    return out;
}

}  // namespace quindarex::maker_tx

/*
 * Turns the text given as the school service's address into a host and a port, or into a Russian
 * sentence saying what is wrong with it. The parser settles the scheme first, then user info,
 * stray characters and the tail, and only then splits host from port; each step relies on what the
 * earlier ones have ruled out. The host goes to the IPv6, IPv4 or host name check according to its
 * form. Everything works on views into the caller's text, and strings are made only for the
 * result.
 */
#include "remote/serviceAddress.h"

#include <cctype>
#include <vector>

namespace trigtest {
namespace {

constexpr std::string_view https = "https://";
constexpr std::string_view example = "https://СЕРВЕР:ПОРТ, например https://server.school.local:8443";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Gives at least one part, even for an empty text, and keeps the empty ones: "a..b" gives "a", ""
// and "b". The callers count on this to notice doubled or trailing separators and to take the last
// part without a check. The parts point into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// Four decimal numbers of 0 to 255, written without leading zeros (which some readers take
// for octal, so that one address would mean two).
bool isIpv4(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, '.');
    if (parts.size() != 4) return false;
    for (const std::string_view part : parts) {
        // At most three digits get through, so the value below stays under 1000 and cannot
        // overflow.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int value = 0;
        for (const char c : part) {
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
    }
    return true;
}

// Eight groups of up to four hex digits, "::" standing for one run of zero groups, the last
// two groups perhaps written as an IPv4 address. No zone (%eth0): a certificate cannot name one.
bool isIpv6(std::string_view text) {
    const std::size_t gap = text.find("::");
    // Searching from one character past the first "::" also catches ":::", where the two would
    // overlap.
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;
    const auto groups = [](std::string_view part, bool last, int& count) {
        if (part.empty()) return true;
        const std::vector<std::string_view> pieces = split(part, ':');
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string_view piece = pieces[i];
            if (last && i + 1 == pieces.size() && piece.find('.') != std::string_view::npos) {
                if (!isIpv4(piece)) return false;
                count += 2;
                continue;
            }
            if (piece.empty() || piece.size() > 4) return false;
            for (const char c : piece) {
                if (!isHex(c)) return false;
            }
            ++count;
        }
        return true;
    };
    int count = 0;
    if (gap == std::string_view::npos) return groups(text, true, count) && count == 8;
    if (!groups(text.substr(0, gap), false, count) || !groups(text.substr(gap + 2), true, count)) return false;
    // At most seven written groups, so that "::" stands for at least one. In "2001:db8::1" the
    // left side gives 2 and the right side 1, which leaves five zero groups.
    return count <= 7;
}

// Labels of letters, digits, "-" and "_" (a Windows server's name may hold one), none
// starting or ending with "-"; a last label of digits only is an IPv4 address written wrong.
std::optional<std::string> hostNameProblem(std::string_view host) {
    // Comes before the check of single characters, which quotes one byte: a byte of a Cyrillic
    // letter alone would be broken UTF-8 in the message.
    for (const char c : host) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return "в имени сервера «" + std::string(host) +
                   "» есть буквы не латинского алфавита: укажите его латиницей (как в DNS) или IP-адресом";
    }
    if (host.size() > 253) return std::string("имя сервера длиннее 253 знаков");
    const std::vector<std::string_view> labels = split(host, '.');
    for (const std::string_view label : labels) {
        if (label.empty())
            return "в имени сервера «" + std::string(host) + "» пустая часть между точками (или точка в конце)";
        if (label.size() > 63) return "часть имени сервера «" + std::string(label) + "» длиннее 63 знаков";
        if (label.front() == '-' || label.back() == '-')
            return "часть имени сервера «" + std::string(label) + "» начинается или кончается дефисом";
        for (const char c : label) {
            if (!isLetter(c) && !isDigit(c) && c != '-' && c != '_')
                return "в имени сервера «" + std::string(host) + "» недопустимый знак «" + std::string(1, c) +
                       "»: имя состоит из латинских букв, цифр, дефисов и точек";
        }
    }
    bool numeric = true;
    for (const char c : labels.back()) numeric = numeric && isDigit(c);
    if (numeric)
        return "адрес IPv4 «" + std::string(host) + "» написан с ошибкой: нужны четыре числа от 0 до 255 через точку";
    return std::nullopt;
}

ParsedServiceAddress refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

}  // namespace

// The port is written even when it is the default 443, and the result can be read back by
// parseServiceAddress.
std::string ServiceAddress::text() const {
    return std::string(https) + (ipv6() ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool namesService(std::string_view text) { return startsWithIgnoringCase(text, https); }

bool namesAnyServer(std::string_view text) {
    return namesService(text) || startsWithIgnoringCase(text, "http://") ||
           startsWithIgnoringCase(text, "postgresql://") || startsWithIgnoringCase(text, "postgres://");
}

// On success the problem is empty; on refusal the address is nullopt. The order of the checks
// decides which message a text with several mistakes gets.
ParsedServiceAddress parseServiceAddress(std::string_view text) {
    // The refusals quote the text only once it is known to hold no user info, which may be a
    // password.
    if (startsWithIgnoringCase(text, "http://"))
        return refused("адрес с http:// ведёт к незащищённому соединению: пароли учеников и учителя передаются только по "
                       "защищённому соединению с проверенным сертификатом сервера, поэтому адрес начинается с https://");
    if (startsWithIgnoringCase(text, "postgresql://") || startsWithIgnoringCase(text, "postgres://"))
        return refused(
            "строка подключения к базе данных (postgresql://…) больше не используется: компьютеры класса и учитель "
            "обращаются к службе сервера школы (trigtest-server) по адресу вида " +
            std::string(example));
    if (!namesService(text))
        return refused("адрес сервера школы должен быть вида " + std::string(example));
    std::string_view rest = text.substr(https.size());
    // Checked before anything else quotes the text: what stands before "@" may be a password.
    if (rest.find('@') != std::string_view::npos)
        return refused("в адресе сервера школы есть имя пользователя (до знака @): его в адрес не пишут, а пароль "
                       "в нём был бы виден всем");
    // Bytes from 0x80 up pass here on purpose, so that a name in Cyrillic reaches hostNameProblem
    // and gets its more helpful message. The cast matters where char is signed: those bytes would
    // be negative and count as control characters.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return refused("в адресе сервера школы «" + std::string(text) + "» есть пробел или управляющий знак");
    }

    // What follows the host and port: nothing, or a single "/".
    const std::size_t end = rest.find_first_of("/?#");
    // "host:8443/" is cut to "host:8443"; a longer tail, or one that starts with "?" or "#", is
    // refused.
    if (end != std::string_view::npos) {
        const std::string_view tail = rest.substr(end);
        if (tail != "/")
            return refused("в адресе сервера школы «" + std::string(text) +
                           "» после сервера и порта есть путь, запрос или фрагмент («" + std::string(tail) +
                           "»): нужен только адрес вида " + std::string(example));
        rest = rest.substr(0, end);
    }


    ServiceAddress address;
    std::string_view port;
    bool portWritten = false;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return refused("в адресе сервера школы «" + std::string(text) + "» нет закрывающей скобки ] адреса IPv6");
        // In "[::1]:8443" the closing bracket is at 4, so the host is the 3 characters from 1,
        // "::1", and ":8443" remains after it.
        const std::string_view host = rest.substr(1, close - 1);
        if (!isIpv6(host))
            return refused("адрес IPv6 «" + std::string(host) + "» в адресе сервера школы написан с ошибкой");
        address.host = std::string(host);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return refused("в адресе сервера школы «" + std::string(text) +
                               "» после адреса IPv6 в скобках может стоять только двоеточие и порт");
            port = after.substr(1);
            portWritten = true;
        }
    } else {
        const std::size_t colon = rest.find(':');
        const std::string_view host = rest.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = rest.substr(colon + 1);
            portWritten = true;
            // Must come before the check for an empty host: a bare "::1" has its first colon at 0,
            // and the advice about brackets fits it better than "no server given".
            if (port.find(':') != std::string_view::npos)
                return refused("адрес IPv6 в адресе сервера школы «" + std::string(text) +
                               "» пишут в квадратных скобках: https://[2001:db8::1]:8443");
        }
        if (host.empty()) return refused("в адресе сервера школы «" + std::string(text) + "» не указан сервер");
        if (!isIpv4(host)) {
            if (const auto problem = hostNameProblem(host)) return refused(*problem);
        }
        address.host = std::string(host);
    }
    if (portWritten) {
        // A port of more than five characters is never added up, and five digits give 99999 at
        // most, so the value cannot overflow before the range check.
        bool digits = !port.empty() && port.size() <= 5;
        int value = 0;
        for (const char c : port) {
            digits = digits && isDigit(c);
            if (digits) value = value * 10 + (c - '0');
        }
        if (!digits || value < 1 || value > 65535)
            return refused("порт «" + std::string(port) + "» в адресе сервера школы «" + std::string(text) +
                           "» должен быть числом от 1 до 65535");
        address.port = value;
    }
    return {address, {}};
}

}  // namespace trigtest

/*
 * Checks a school service step by step and prints a line for each: address, name lookup,
 * connection with its certificate, protocol version, clock and program version. A bad address, an
 * unknown name, a failed request or an answer from another program ends the check at once, since
 * nothing later could be tested. A wrong protocol version or clock only clears allRight, so the
 * remaining lines are still printed and the exit status becomes 1.
 */
#include "remote/checkServer.h"

#include <ctime>

#include "protocol/protocol.h"
#include "remote/ServiceClient.h"
#include "remote/remotePlatform.h"
#include "remote/serviceAddress.h"
#include "remote/waitText.h"

namespace trigtest {
namespace {

bool isAddressLiteral(const ServiceAddress& address) {
    if (address.ipv6()) return true;
    for (const char c : address.host) {
        if (c != '.' && (c < '0' || c > '9')) return false;
    }
    return true;
}

std::string trustedBy(const std::optional<std::string>& caFile) {
    return caFile ? "по корневому сертификату из файла «" + *caFile + "»"
                  : std::string("по корневым сертификатам этого компьютера");
}

}  // namespace

int checkServer(const std::string& text, const std::optional<std::string>& caFile, const std::string& programVersion,
                std::ostream& out, int timeoutSeconds) {
    const ParsedServiceAddress parsed = parseServiceAddress(text);
    if (!parsed.address) {
        out << "Адрес сервера школы не годится: " << parsed.problem << ".\n";
        return 1;
    }
    const ServiceAddress& address = *parsed.address;
    out << "Адрес сервера школы записан верно: " << address.text() << ".\n";

    // A numeric address has no name to resolve, so the lookup and its messages are skipped.
    if (!isAddressLiteral(address)) {
        const remote::HostLookup found = remote::lookUpHost(address.host, timeoutSeconds);
        if (found.status == remote::HostLookup::Status::Unknown) {
            out << "Имя «" << address.host
                << "» в сети не найдено: проверьте, как записано имя сервера, и подключение этого компьютера к сети.\n";
            return 1;
        }
        if (found.status == remote::HostLookup::Status::TimedOut) {
            out << "Имя «" << address.host << "» в сети не найдено: служба имён сети (DNS) не ответила за "
                << waitText(timeoutSeconds) << ".\n";
            return 1;
        }
        out << "Имя «" << address.host << "» найдено в сети: " << found.address << ".\n";
    }

    ServiceClient client(address, caFile, timeoutSeconds);
    // Taken right before the request, with `answered` right after it, so that the two enclose the
    // moment the service read its clock.
    const std::time_t asked = std::time(nullptr);
    protocol::Health health;
    try {
        // The answer's body alone would not tell a service of another program.
        const std::string body = client.get(protocol::healthPath);
        const std::optional<protocol::Health> decoded = protocol::decode<protocol::Health>(body);
        // Any HTTPS server may answer at this address, so the body must both decode and name the
        // service.
        if (!decoded || decoded->service != "trigtest") {
            out << "Соединение установлено, сертификат подтверждён, но по этому адресу отвечает не служба программы "
                   "(trigtest-server).\n";
            return 1;
        }
        health = *decoded;
    } catch (const ServiceError& error) {
        using Kind = ServiceError::Kind;
        // The kind of failure shows how far the request got, and the steps already passed are
        // reported before the error itself.
        switch (error.kind()) {
            // TLS begins only after the connection is made, so here just the connection is
            // confirmed.
            case Kind::Certificate:
            case Kind::Tls:
                out << "Соединение с сервером установлено.\n";
                break;
            // These kinds are counted as coming after the certificate was accepted, so both steps
            // are confirmed.
            case Kind::TimedOut:
            case Kind::TooLarge:
            case Kind::Malformed:
            case Kind::Refusal:
                out << "Соединение с сервером установлено, защищённое соединение и сертификат подтверждены "
                    << trustedBy(caFile) << ".\n";
                break;
            // For the other kinds no step is claimed as passed; the error text stands alone.
            default:
                break;
        }
        out << error.what() << "\n";
        return 1;
    }
    const std::time_t answered = std::time(nullptr);
    out << "Соединение с сервером установлено; защищённое соединение (TLS 1.2 или новее) и сертификат сервера "
           "подтверждены "
        << trustedBy(caFile) << ".\n";

    bool allRight = true;
    if (health.protocol == protocol::version) {
        out << "Версия протокола службы: " << health.protocol << " — та же, что у этой программы.\n";
    } else {
        out << "Версия протокола службы: " << health.protocol << ", а эта программа говорит на версии "
            << protocol::version << ": обновите " << (health.protocol > protocol::version ? "эту программу" : "службу")
            << ".\n";
        allRight = false;
    }

    // The moment the service read its clock lies between the question and the answer.
    const long long here = (static_cast<long long>(asked) + static_cast<long long>(answered)) / 2;
    // Positive when the service's clock is ahead. If the question went out at 100 and the answer
    // came at 104, `here` is 102, and a service time of 105 gives 3.
    const long long difference = health.time - here;
    const long long apart = difference < 0 ? -difference : difference;
    const std::string apartText =
        apart < 1 ? std::string("меньше секунды") : waitText(static_cast<int>(apart > 1000000000 ? 1000000000 : apart));
    // The limit itself still passes: 120 seconds apart is accepted, 121 is not.
    if (apart <= allowedClockDifferenceSeconds) {
        out << "Часы сервера школы и этого компьютера расходятся на " << apartText << " — это допустимо.\n";
    } else {
        out << "Часы сервера школы " << (difference > 0 ? "спешат" : "отстают") << " относительно этого компьютера на "
            << apartText << " (допустимо не больше 2 минут): поправьте часы на сервере или на этом компьютере, "
            << "иначе время попыток и отбор результатов по датам разойдутся.\n";
        allRight = false;
    }

    out << "Версия программы на сервере школы: " << (health.programVersion.empty() ? "не указана" : health.programVersion);
    // A different program version is only mentioned and leaves allRight as it is; the protocol
    // version decides whether the two can work together.
    if (!health.programVersion.empty() && health.programVersion != programVersion)
        out << " (на этом компьютере — " << programVersion << ")";
    out << ".\n";

    out << (allRight ? "Сервер школы готов к работе.\n" : "Сервер школы проверен: есть что исправить (см. выше).\n");
    return allRight ? 0 : 1;
}

}  // namespace trigtest

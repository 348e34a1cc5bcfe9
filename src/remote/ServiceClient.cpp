/*
 * Sends JSON requests to the school's service over HTTPS and turns whatever goes wrong into a
 * ServiceError with a Russian message for the user. post() and get() both end in Impl::send(),
 * which holds one mutex for the whole call, so calls through one client run one after another.
 * send() asks connection() for a kept or newly checked TLS connection, runs the request under a
 * Watchdog that limits its total time, and then sorts the outcome: the answer's text for status
 * 200, otherwise an exception. A failed transfer drops the connection, while a refusal from the
 * service leaves it for the next call. The OpenSSL callback and transportError() share
 * verifyFailure, which carries the reason a certificate was rejected out of the handshake.
 */
#include "remote/ServiceClient.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "common/utf8Path.h"
#include "protocol/protocol.h"
#include "remote/remotePlatform.h"
#include "remote/waitText.h"

namespace trigtest {

// The kind is checked along with the code, so that a transport failure is not taken for the end of
// a session: here only a Refusal is thrown with a code from the service.
bool ServiceError::sessionEnded() const { return m_kind == Kind::Refusal && m_code == protocol::noSession; }

namespace {

using Clock = std::chrono::steady_clock;
// How long a kept connection is used again: well under the service's idle time.
constexpr auto keptIdle = std::chrono::seconds(2);

// Ends a call that has run past its end: stop() shuts the client's socket down, so that a read
// waiting on it returns at once. (While the client connects it holds the socket, and stop()
// waits for the connection's own timeout.)
class Watchdog {
public:
    // The thread starts inside the constructor and keeps a reference to the client, so the client
    // must outlive the join in finish().
    Watchdog(httplib::SSLClient& client, Clock::time_point end)
        : m_thread([this, &client, end] {
              std::unique_lock lock(m_mutex);
              // The predicate covers both a spurious wake-up and a finish() that comes before the
              // thread starts waiting: m_finished is then already true and the wait returns at
              // once.
              if (m_ended.wait_until(lock, end, [this] { return m_finished; })) return;
              m_fired = true;
              // stop() may block, so the mutex is released first; m_fired is already set by then,
              // and finish() can take the lock to set its flag.
              lock.unlock();
              client.stop();
          }) {}
    // Joins even when the guarded call leaves by an exception; destroying a thread that is still
    // joinable would end the program.
    ~Watchdog() { finish(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // May be called twice, as send() and then the destructor do: the second call finds nothing to
    // join. Once it returns, the thread no longer touches the client and fired() gives its final
    // answer.
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    bool fired() {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = false;
    bool m_fired = false;
    std::thread m_thread;  // last: it starts once the rest is made
};

// Whole mebibytes, rounded down, from 1048576 bytes up: 1572864 gives "1 МБ". Below that the exact
// number of bytes is shown, which always fits an int.
std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " МБ";
    return counted(static_cast<int>(bytes), "байт", "байта", "байт");
}

std::string secondsText(int seconds) { return counted(seconds, "секунду", "секунды", "секунд"); }

// Adds every certificate the PEM text holds to the store: how many.
int addCertificates(X509_STORE* store, const std::string& bytes) {
    // The BIO reads the string's own memory without copying it, so `bytes` must stay alive until
    // BIO_free.
    BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    if (!bio) return 0;
    int added = 0;
    // The loop ends when no further certificate can be read, which is both the normal end of the
    // text and a block that does not parse. Certificates added before that point stay in the store
    // and count.
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, certificate) == 1) ++added;
        // The store takes its own reference to a certificate it adds, so this one is released
        // whether or not the adding succeeded.
        X509_free(certificate);
    }
    // The read that ends the loop leaves an error in the thread's OpenSSL queue; left there, it
    // could be taken for the failure of a later TLS operation.
    ERR_clear_error();
    BIO_free(bio);
    return added;
}

// The first reason the certificate check failed, kept for the message: the library only says
// that the handshake did.
int verifyIndex() {
    // An index is registered for the whole process, so the static makes it once; a new index on
    // each call would not find the pointer stored under an earlier one.
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// OpenSSL calls this during the chain check, with ok = 0 for a problem. The result goes back
// unchanged, so the callback only observes and a bad certificate still ends the handshake. Later
// errors do not overwrite the first.
int noteVerifyFailure(int ok, X509_STORE_CTX* store) {
    if (ok) return ok;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (!ssl) return ok;
    auto* failure = static_cast<long*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), verifyIndex()));
    if (failure && *failure == X509_V_OK) *failure = X509_STORE_CTX_get_error(store);
    return ok;
}

constexpr const char* caPlaces = "параметр --store-ca, переменная окружения TRIGTEST_STORE_CA или ключ ca группы [store] "
                                 "файла настроек";

}  // namespace

// Everything a call changes (client, lastUsed, verifyFailure) is used under `calls`, and so is a
// change of timeout. address, caFile and maxAnswer are set once, in the constructor.
struct ServiceClient::Impl {
    ServiceAddress address;
    std::optional<std::string> caFile;
    int timeout;
    std::size_t maxAnswer;
    std::mutex calls;
    // Null before the first call, after a failed transfer and once the idle limit has passed;
    // connection() then makes a new one.
    std::unique_ptr<httplib::SSLClient> client;
    Clock::time_point lastUsed{};
    // New TLS contexts get a pointer to this field, so it must keep its address while `client`
    // exists; Impl sits on the heap behind a unique_ptr and does not move.
    long verifyFailure = X509_V_OK;  // of the call being made

    std::string name() const { return address.text(); }

    // Completes the phrase "он не подписан ..." in certificateError(), while checkedBy() fills the
    // brackets there; each has its own wording for a CA file and for the system's roots.
    std::string trusted() const {
        return caFile ? "корневым сертификатом из файла «" + *caFile + "»"
                      : std::string("ни одним из корневых сертификатов, которым доверяет этот компьютер");
    }
    std::string checkedBy() const {
        return caFile ? "проверка по файлу «" + *caFile + "»"
                      : std::string("проверка по корневым сертификатам этого компьютера");
    }

    // The roots the service's certificate must lead to: the CA file's, or the system's.
    void trustRoots(SSL_CTX* context) const {
        // The two sources are not mixed: with a CA file given, the system's roots are not loaded,
        // and a certificate that leads only to one of them is rejected.
        if (!caFile) {
            if (!remote::trustSystemRoots(context))
                throw ServiceError(ServiceError::Kind::CaFile,
                                   std::string("Не удалось загрузить корневые сертификаты этого компьютера: укажите "
                                               "файл корневого сертификата сервера школы (") +
                                       caPlaces + ").");
            return;
        }
        // Read here, by the program's own path rules, rather than by the TLS library's.
        std::ifstream in(pathFromUtf8(*caFile), std::ios::binary);
        std::stringstream bytes;
        if (in) bytes << in.rdbuf();
        // Tests the file stream, not the string stream. An empty file sets the failure on `bytes`
        // only, so it passes here and gets the "no PEM certificate" message below.
        if (!in)
            throw ServiceError(ServiceError::Kind::CaFile,
                               "Не удалось прочитать файл корневого сертификата сервера школы «" + *caFile +
                                   "»: проверьте путь к нему (" + caPlaces + ").");
        if (addCertificates(SSL_CTX_get_cert_store(context), bytes.str()) == 0)
            throw ServiceError(ServiceError::Kind::CaFile,
                               "В файле «" + *caFile +
                                   "» нет корневого сертификата сервера школы в формате PEM (текст, начинающийся "
                                   "строкой -----BEGIN CERTIFICATE-----).");
    }

    bool isAddressLiteral() const {
        if (address.ipv6()) return true;
        for (const char c : address.host) {
            if (c != '.' && (c < '0' || c > '9')) return false;
        }
        return true;
    }

    // Returns the client set up for TLS; the socket itself is opened later, by the request. `wait`
    // limits the name lookup. Must be called with `calls` held.
    httplib::SSLClient& connection(int wait) {
        // The service closes a connection left idle for a few seconds (5 by default); one kept
        // longer is likely closed already, and a call on it would fail: a new one is made.
        if (client && Clock::now() - lastUsed > keptIdle) client.reset();
        if (client) return *client;
        remote::ignoreBrokenPipes();
        auto made = std::make_unique<httplib::SSLClient>(address.host, address.port);
        // The certificate is checked by OpenSSL itself during the handshake, chain and name alike:
        // the library's own check matches no IP address in a Windows build.
        SSL_CTX* context = made->ssl_context();
        // Turns off only the library's own check; SSL_CTX_set_verify below makes OpenSSL check the
        // peer, so the two lines must stay together.
        made->enable_server_certificate_verification(false);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        trustRoots(context);
        X509_VERIFY_PARAM* check = SSL_CTX_get0_param(context);
        if (isAddressLiteral()) {
            // An address is compared with the certificate's IP address entries, a name with its
            // host names; an address passed as a host name would not match an IP entry.
            X509_VERIFY_PARAM_set1_ip_asc(check, address.host.c_str());
        } else {
            // A wildcard must then stand for a whole label: "*.example.org" can still match a
            // host, "w*.example.org" cannot.
            X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            X509_VERIFY_PARAM_set1_host(check, address.host.c_str(), 0);
        }
        // Must be set before the handshake, because noteVerifyFailure() finds the field through
        // this slot and records nothing when it is empty.
        SSL_CTX_set_ex_data(context, verifyIndex(), &verifyFailure);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, noteVerifyFailure);
        if (!isAddressLiteral()) {
            // Looked up here, within the call's time; the connection goes to that address and the
            // certificate is still checked for the name.
            const remote::HostLookup found = remote::lookUpHost(address.host, wait);
            if (found.status == remote::HostLookup::Status::Unknown)
                throw ServiceError(ServiceError::Kind::UnknownHost,
                                   "Сервер школы «" + address.host +
                                       "» не найден: такого имени в сети нет. Проверьте адрес сервера и подключение "
                                       "этого компьютера к сети.");
            if (found.status == remote::HostLookup::Status::TimedOut)
                throw ServiceError(ServiceError::Kind::UnknownHost,
                                   "Сервер школы «" + address.host + "» не найден за " + secondsText(wait) +
                                       ": служба имён сети (DNS) не ответила. Проверьте подключение этого компьютера "
                                       "к сети и попробуйте ещё раз.");
            made->set_hostname_addr_map({{address.host, found.address}});
        }
        made->set_keep_alive(true);
        // A request's headers and body go in two writes: without this the body waits for the
        // service's delayed acknowledgement.
        made->set_tcp_nodelay(true);
        // A redirect is thus returned as it stands, and send() reports its 3xx status as
        // Malformed; the request and its token are not repeated at another address.
        made->set_follow_location(false);
        // Kept only after every step has succeeded. A throw above, for a bad CA file or an unknown
        // host, discards the half-prepared client, and the next call starts again from the
        // beginning.
        client = std::move(made);
        return *client;
    }

    ServiceError certificateError(long verifyResult) const {
        std::string reason;
        // X509_V_OK arrives here when the library reports a verification failure but the callback
        // noted none; it is worded as a name mismatch.
        if (verifyResult == X509_V_OK || verifyResult == X509_V_ERR_HOSTNAME_MISMATCH ||
            verifyResult == X509_V_ERR_IP_ADDRESS_MISMATCH) {
            reason = "он выдан не для «" + address.host + "»";
        } else if (verifyResult == X509_V_ERR_CERT_HAS_EXPIRED) {
            reason = "срок его действия истёк";
        } else if (verifyResult == X509_V_ERR_CERT_NOT_YET_VALID) {
            reason = "срок его действия ещё не начался (проверьте дату и время на этом компьютере)";
        } else {
            reason = "он не подписан " + trusted();
        }
        // The words about passwords hold because the check is part of the handshake, and the
        // request with its body is written only after that.
        return {ServiceError::Kind::Certificate,
                "Соединение с " + name() + " не установлено: сертификат сервера школы не подтверждён (" + checkedBy() +
                    "): " + reason +
                    ". Возможно, по этому адресу отвечает не сервер школы; пароли ему не отправлялись. Проверьте адрес "
                    "сервера и файл корневого сертификата (" + caPlaces + ")."};
    }

    // `seconds` is whichever limit ran out: the total when the watchdog stopped the call,
    // otherwise the wait for a single step.
    ServiceError timedOut(int seconds) const {
        return {ServiceError::Kind::TimedOut, "Сервер школы " + name() + " не ответил вовремя: за " + secondsText(seconds) +
                                                  " ответа не пришло. Попробуйте ещё раз; если так будет и дальше, "
                                                  "сообщите администратору сервера."};
    }

    ServiceError transportError(httplib::Error error, bool tooLarge, bool stopped, Clock::duration elapsed,
                                int wait, int total) const {
        using E = httplib::Error;
        // A step that waited out its whole time is a service that went silent, whatever the
        // library calls the step.
        const bool waitedOut = elapsed >= std::chrono::milliseconds(wait * 900);
        // Our own reasons come before the library's code. Stopping the receiver makes the library
        // report Canceled, which the switch would call a timeout, and a socket shut down by the
        // watchdog can look like a plain read error.
        if (tooLarge)
            return {ServiceError::Kind::TooLarge,
                    "Ответ сервера школы " + name() + " больше, чем программа принимает (" + sizeText(maxAnswer) +
                        "): ответ не прочитан."};
        if (stopped) return timedOut(total);
        switch (error) {
            case E::SSLServerVerification:
                return certificateError(verifyFailure);
            case E::SSLLoadingCerts:
                return {ServiceError::Kind::CaFile,
                        caFile ? "Не удалось загрузить корневой сертификат сервера школы из файла «" + *caFile + "»."
                               : std::string("Не удалось загрузить корневые сертификаты этого компьютера: укажите "
                                             "файл корневого сертификата сервера школы (") +
                                     caPlaces + ")."};
            case E::Connection:
                return {ServiceError::Kind::Refused,
                        "Сервер школы " + name() +
                            " не принимает соединения: служба программы на нём не запущена, указан не тот порт, или "
                            "сеть до него недоступна."};
            case E::ConnectionTimeout:
                return {ServiceError::Kind::NoAnswer, "Сервер школы " + name() + " не отвечает: за " +
                                                          secondsText(wait) +
                                                          " соединение не установлено. Проверьте, что сервер включён "
                                                          "и доступен по сети."};
            case E::SSLConnection:
                // A certificate rejected by OpenSSL makes the handshake fail, and the library may
                // report just that; the noted reason separates it from a peer that does not speak
                // TLS properly.
                if (verifyFailure != X509_V_OK) return certificateError(verifyFailure);
                if (waitedOut) return timedOut(wait);
                return {ServiceError::Kind::Tls,
                        "Не удалось установить защищённое соединение (TLS 1.2 или новее) с " + name() +
                            ": по этому адресу работает не служба программы, или она не приняла соединение."};
            case E::Read:
            case E::Write:
                if (waitedOut) return timedOut(wait);
                return {ServiceError::Kind::NoAnswer,
                        "Сервер школы " + name() + " оборвал соединение, не дав ответа. Попробуйте ещё раз."};
            case E::Canceled:
                return timedOut(total);
            default:
                break;
        }
        return {ServiceError::Kind::NoAnswer,
                "Связь с сервером школы " + name() + " прервалась, ответа нет. Попробуйте ещё раз."};
    }

    std::string send(const char* method, const char* path, const std::string* body, const std::string& token,
                     const CallLimits& limits) {
        // Held until the answer is complete, so another thread's call waits here first; that
        // waiting does not count towards its own limits, as its clock starts below.
        std::lock_guard lock(calls);
        struct Touch {
            Clock::time_point& at;
            // Runs on every way out, exceptions included, so the idle time is counted from the end
            // of the last call. A call that took 30 s does not make its connection look stale.
            ~Touch() { at = Clock::now(); }
        } touch{lastUsed};
        // `wait` limits one step, `total` the whole call; a limit of 0 or less means "not given".
        // With a timeout of 10 and limits of 0 and 60, wait is 10 and total is 60; with both at 0,
        // both are 10.
        const int wait = limits.waitSeconds > 0 ? limits.waitSeconds : timeout;
        const int total = limits.totalSeconds > 0 ? limits.totalSeconds : wait;
        // Taken before connection(), so the name lookup uses up the total as well: 4 s spent there
        // out of 10 leave 6 s for the request.
        const Clock::time_point started = Clock::now();
        // Cleared on each call, because a kept connection makes no new handshake and an old reason
        // would otherwise be reported for a new failure.
        verifyFailure = X509_V_OK;
        httplib::SSLClient& c = connection(wait);
        c.set_connection_timeout(wait);
        c.set_read_timeout(wait);
        c.set_write_timeout(wait);

        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers.emplace(protocol::versionHeader, std::to_string(protocol::version));
        request.headers.emplace("Accept", "application/json");
        if (!token.empty()) request.headers.emplace("Authorization", "Bearer " + token);
        if (body) {
            request.body = *body;
            request.headers.emplace("Content-Type", "application/json");
        }
        std::string answer;
        bool tooLarge = false;
        // Refuses an answer by its declared length, before the body is read. The header may be
        // missing or unreadable, so content_receiver counts the bytes as well.
        request.response_handler = [&](const httplib::Response& response) {
            if (!response.has_header("Content-Length")) return true;
            try {
                if (std::stoull(response.get_header_value("Content-Length")) <= maxAnswer) return true;
            } catch (const std::exception&) {
                return true;  // the library reads what really comes
            }
            tooLarge = true;
            return false;
        };
        request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
            // answer.size() never exceeds maxAnswer, so the subtraction cannot wrap, as comparing
            // a sum might. With a maximum of 100 and 90 bytes held, a piece of 10 is taken and one
            // of 11 refused.
            if (length > maxAnswer - answer.size()) {
                tooLarge = true;
                return false;
            }
            answer.append(data, length);
            return true;
        };

        httplib::Response response;
        httplib::Error error = httplib::Error::Success;
        bool sent = false;
        bool stopped = false;
        {
            Watchdog watchdog(c, started + std::chrono::seconds(total));
            sent = c.send(request, response, error);
            // Joined before the flag is read and before client.reset() below, so the watchdog can
            // neither fire late nor use a destroyed client.
            watchdog.finish();
            stopped = watchdog.fired();
        }
        if (!sent) {
            const ServiceError failure =
                transportError(error, tooLarge, stopped, Clock::now() - started, wait, total);
            // The next call connects afresh.
            client.reset();
            throw failure;
        }
        if (response.status == 200) return answer;
        if (response.status >= 400) {
            // The service's own words are passed on only if the body decodes as a Refusal with a
            // non-empty text; an error page from some other server falls through to the Malformed
            // message.
            if (const std::optional<protocol::Refusal> refusal = protocol::decode<protocol::Refusal>(answer);
                refusal && !refusal->error.empty()) {
                int retryAfter = 0;
                try {
                    // Retry-After may also hold a date, on which stoi throws; retryAfter then
                    // stays 0, the same as when the header is missing.
                    if (response.has_header("Retry-After")) retryAfter = std::stoi(response.get_header_value("Retry-After"));
                } catch (const std::exception&) {
                }
                throw ServiceError(ServiceError::Kind::Refusal, refusal->error, refusal->code, response.status,
                                   retryAfter);
            }
            throw ServiceError(ServiceError::Kind::Malformed,
                               "Сервер школы " + name() + " отказал (ошибка HTTP " + std::to_string(response.status) +
                                   "), не объяснив причину: возможно, по этому адресу работает не служба программы.");
        }
        throw ServiceError(ServiceError::Kind::Malformed, "Сервер школы " + name() +
                                                              " ответил не так, как ожидалось (HTTP " +
                                                              std::to_string(response.status) + ").");
    }
};

// Does no network or file work: an unreadable CA file or a wrong address shows up as an exception
// from the first call.
ServiceClient::ServiceClient(ServiceAddress address, std::optional<std::string> caFile, int timeoutSeconds,
                             std::size_t maxAnswerBytes)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->address = std::move(address);
    m_impl->caFile = std::move(caFile);
    m_impl->timeout = timeoutSeconds > 0 ? timeoutSeconds : defaultTimeoutSeconds;
    m_impl->maxAnswer = maxAnswerBytes;
}

ServiceClient::~ServiceClient() = default;

const ServiceAddress& ServiceClient::address() const { return m_impl->address; }
const std::optional<std::string>& ServiceClient::caFile() const { return m_impl->caFile; }
int ServiceClient::timeoutSeconds() const { return m_impl->timeout; }

void ServiceClient::setTimeoutSeconds(int seconds) {
    std::lock_guard lock(m_impl->calls);
    // Waits for a call in progress and takes effect from the next one. Zero or less leaves the
    // present value, whereas the constructor replaces it with the default.
    if (seconds > 0) m_impl->timeout = seconds;
}

std::string ServiceClient::post(const char* path, const std::string& body, const std::string& token,
                                const CallLimits& limits) {
    // The body goes by pointer so that send() can tell an empty body from none: an empty one still
    // gets a Content-Type header.
    return m_impl->send("POST", path, &body, token, limits);
}

std::string ServiceClient::get(const char* path, const CallLimits& limits) {
    // The empty token means that no Authorization header is sent, so a GET is made without a
    // session.
    return m_impl->send("GET", path, nullptr, {}, limits);
}

// Returns the error rather than throwing it; `what` goes into the brackets of the message and
// should be a Russian phrase that fits there.
ServiceError ServiceClient::malformed(const char* what) const {
    return {ServiceError::Kind::Malformed, "Сервер школы " + m_impl->name() + " ответил не так, как ожидалось (" +
                                               what +
                                               "): возможно, на нём работает другая версия программы или по этому "
                                               "адресу отвечает не служба программы."};
}

protocol::Health ServiceClient::health(const CallLimits& limits) {
    return decoded<protocol::Health>(get(protocol::healthPath, limits), "состояние службы");
}

}  // namespace trigtest

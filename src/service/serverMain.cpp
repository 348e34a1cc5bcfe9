/*
 * Runs the trigtest-server program: main reads the arguments and the settings file, then hands the
 * settings to setUp, setTeacherPassword or serve, whose result becomes the exit code. The two
 * maintenance commands work over one database connection and end. The serving path first compares
 * the schema version over such a connection, then builds the connection pool, the service and the
 * HTTPS front. While the front holds the main thread, a sweeper thread ends idle sessions and a
 * signal thread waits to stop the front. Both threads read the stopped flag, and serve joins them
 * before it returns.
 */
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "accounts/PasswordHash.h"
#include "service/ConnectionPool.h"
#include "service/HttpsFront.h"
#include "service/PgConnection.h"
#include "service/SchoolService.h"
#include "service/ServerError.h"
#include "service/migrations.h"
#include "service/serviceConfig.h"

namespace {

using namespace trigtest;
using namespace trigtest::service;

constexpr const char* usage =
    "Использование:\n"
    "  trigtest-server [--config ФАЙЛ]                          работать, пока не остановят\n"
    "  trigtest-server [--config ФАЙЛ] --setup                  создать или обновить базу данных\n"
    "  trigtest-server [--config ФАЙЛ] --set-teacher-password   задать пароль учителя (со стандартного ввода)\n"
    "  trigtest-server --help | --version\n"
    "Файл настроек по умолчанию: /etc/trigtest/server.conf.\n";

// One line of standard input; on a terminal without echo, after a prompt.
std::string readSecret(const char* prompt, bool terminal) {
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        // TCSAFLUSH drops what was typed before the prompt, so stray keys do not get into the
        // password. The saved settings have to be put back after the read, or the shell would go
        // on without echo.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    // Piped text with Windows line ends keeps its CR after getline; left in, it would become part
    // of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

PgConnection databaseOf(const ServiceConfig& config) { return PgConnection(config.databaseUri, 10, std::nullopt, 600); }

int setUp(const ServiceConfig& config) {
    PgConnection database = databaseOf(config);
    const MigrationResult result = migrate(database);
    if (result.from == result.to) {
        std::cout << "База данных уже готова: схема " << result.to << ".\n";
    } else {
        std::cout << "База данных готова: схема " << result.from << " обновлена до " << result.to << ".\n";
    }
    return 0;
}

int setTeacherPassword(const ServiceConfig& config) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    const std::string password = readSecret("Новый пароль учителя: ", terminal);
    // A terminal is asked twice because the typing is not shown. Piped input is read once, so it
    // need not repeat the password.
    if (terminal && readSecret("Ещё раз: ", terminal) != password) {
        std::cerr << "Пароли не совпали: пароль учителя не изменён.\n";
        return 1;
    }
    if (password.empty()) {
        std::cerr << "Пароль учителя не может быть пустым: он не изменён.\n";
        return 1;
    }
    PgConnection database = databaseOf(config);
    if (schemaVersion(database) != knownSchemaVersion()) {
        std::cerr << "База данных не готова: сначала выполните trigtest-server --setup.\n";
        return 1;
    }
    // Hashed before BEGIN, so the slow work is not done inside an open transaction. The new hash
    // and the end of the teacher's sessions are committed together: an error before COMMIT puts
    // neither into effect.
    const std::string hash = hashPassword(password, HashCost::interactive());
    database.query("BEGIN");
    database.query("UPDATE trigtest.settings SET teacher_hash = $1", {hash});
    // Whoever was in with the old password is no longer.
    database.query("DELETE FROM trigtest.sessions WHERE teacher");
    database.query("COMMIT");
    std::cout << "Пароль учителя изменён.\n";
    return 0;
}

int serve(const ServiceConfig& config) {
    {
        // The enclosing block ends this connection's life before the pool is made.
        PgConnection database = databaseOf(config);
        const int version = schemaVersion(database);
        if (version > knownSchemaVersion()) {
            std::cerr << "База данных устроена новее (схема " << version << "), чем знает эта версия trigtest-server ("
                      << knownSchemaVersion() << "): обновите программу сервера.\n";
            return 1;
        }
        if (version < knownSchemaVersion()) {
            std::cerr << "База данных не готова (схема " << version << " из " << knownSchemaVersion()
                      << "): выполните trigtest-server --setup.\n";
            return 1;
        }
    }
    // Signals are taken by one thread, which stops the server; every other thread ignores them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    // A new thread inherits the signal mask, so this comes before anything below can start one. A
    // thread with SIGTERM unblocked could take the signal and end the process at once, past the
    // joins below.
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    // Writing to a connection the client has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    ConnectionPool pool(config.databaseUri, config.databaseConnections, config.requestSeconds);
    SchoolService service(config, pool, TRIGTEST_VERSION);
    // The teacher's sessions still open from before a restart are known again.
    service.endIdleSessions();
    HttpsFront front(config, service);
    // Bound before the two threads start, so this early return does not destroy a joinable
    // std::thread, which would call std::terminate.
    if (!front.bind()) {
        std::cerr << "Не удалось занять адрес " << config.address << " порт " << config.port
                  << ": он занят другой программой или недоступен.\n";
        return 1;
    }
    std::cout << "trigtest-server " << TRIGTEST_VERSION << " слушает https://" << config.address << ":"
              << front.port()
              << (config.generatedVariants ? " (варианты составляются для каждой попытки)" : "") << "\n"
              << std::flush;

    std::atomic<bool> stopped{false};
    std::mutex sweepMutex;
    std::condition_variable sweepWake;
    // The thread holds sweepMutex except while it waits. A spurious wake-up merely sweeps early,
    // and a sweep in progress is finished before serve can set stopped.
    std::thread sweeper([&] {
        std::unique_lock lock(sweepMutex);
        while (!stopped) {
            sweepWake.wait_for(lock, std::chrono::minutes(1));
            if (!stopped) service.endIdleSessions();
        }
    });
    std::thread signals([&] {
        int received = 0;
        sigwait(&stopping, &received);
        // Once serve has set stopped, the front has already returned, and the signal is there just
        // to end this thread.
        if (!stopped) front.stop();
    });
    const bool served = front.serve();
    {
        // Set under the mutex, or the change could fall between the sweeper's test of stopped and
        // its wait: the notice would be lost and the join could last a minute.
        const std::lock_guard lock(sweepMutex);
        stopped = true;
    }
    sweepWake.notify_all();
    sweeper.join();
    // The signal thread waits for a signal: it is given one if it did not stop the server.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    std::cout << "trigtest-server остановлен.\n";
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string configFile = defaultConfigFile;
    std::string command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // With no file name after it, --config falls through to the error branch and exit code 2,
        // as does a second command. If --config is repeated, the last file counts.
        if (argument == "--config" && i + 1 < arguments.size()) {
            configFile = arguments[++i];
        } else if ((argument == "--setup" || argument == "--set-teacher-password" || argument == "--help" ||
                    argument == "--version") &&
                   command.empty()) {
            command = argument;
        } else {
            std::cerr << "trigtest-server: непонятный параметр «" << argument << "».\n" << usage;
            return 2;
        }
    }
    // Answered before the settings are read, so help and version work without a settings file.
    if (command == "--help") {
        std::cout << usage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "trigtest-server " << TRIGTEST_VERSION << "\n";
        return 0;
    }
    try {
        const ServiceConfig config = readServiceConfig(configFile);
        if (command == "--setup") return setUp(config);
        if (command == "--set-teacher-password") return setTeacherPassword(config);
        return serve(config);
    } catch (const std::exception& error) {
        std::cerr << "trigtest-server: " << error.what() << "\n";
        return 1;
    }
}

// The test server's set-up, and one seat of a lab driven from the command line: the lab tests
// start several of these against one server at once.
//
//   trigtest_server_helper setup DIR                       sets DIR's server up for the tests
//   trigtest_server_helper [--sync] register URI PREFIX COUNT   registers PREFIX0 .. PREFIX<COUNT-1>
//   trigtest_server_helper [--sync] finish URI LOGIN PASSWORD COUNT
//                                                         logs in, then finishes COUNT tests,
//                                                         writing '.' after each one recorded
//
// --sync: write 'r' when connected, then wait for standard input to end, so that the test
// starts all copies at one moment. Exit status 0 when everything succeeded, 1 otherwise.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "server/ServerError.h"
#include "server/ServerStore.h"
#include "server/serverSetup.h"

namespace {

using namespace trigtest;

std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text << "\n";
}

void ready(bool sync) {
    if (!sync) return;
    std::fputc('r', stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
}

int setup(const std::string& dir) {
    const std::string owner = readLine(dir + "/owner.uri");
    const std::string teacherPassword = "teacher-" + std::to_string(std::random_device{}());
    const SetupResult result = setUpServer(owner, {teacherPassword});
    for (const std::string& warning : result.warnings) std::cerr << warning << "\n";
    const std::string& lab = result.labUri;
    // Blowfish at its lowest cost: the tests register hundreds of accounts.
    PgConnection(owner).query("UPDATE trigtest.settings SET bf_cost = 4");
    write(dir + "/lab.uri", lab);
    const std::string student = "trigtest_student:";
    std::string teacher = lab;
    const auto at = teacher.find(student);
    const auto end = teacher.find('@', at);
    std::string withoutPassword = teacher;
    teacher.replace(at, end - at, "trigtest_teacher:" + teacherPassword);
    write(dir + "/teacher.uri", teacher);
    // As a teacher's settings name the server: the password is asked, or found by libpq.
    withoutPassword.replace(at, end - at, "trigtest_teacher");
    write(dir + "/teacher-nopw.uri", withoutPassword);
    write(dir + "/teacher.password", teacherPassword);
    return 0;
}

int registerMany(bool sync, const std::string& uri, const std::string& prefix, int count) {
    ServerStore store(uri);
    ready(sync);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::string login = prefix + std::to_string(i);
        if (store.registerStudent("Фамилия", "Имя", login, "pw" + login) != ServerRegistration::Registered) {
            std::cerr << "not registered: " << login << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int finishMany(bool sync, const std::string& uri, const std::string& login, const std::string& password,
               int count) {
    ServerStore store(uri);
    const ServerLogin session = store.logIn(login, password, "seat");
    if (session.status != ServerLogin::Status::LoggedIn) {
        std::cerr << "not logged in: " << login << "\n";
        return 1;
    }
    ready(sync);
    AnswerSheet sheet;
    sheet.setTicked(1, true);
    for (int i = 0; i < count; ++i) {
        const ServerAttempt attempt = store.startAttempt(session.token, "seat");
        const ServerFinish finish = store.finishAttempt(session.token, attempt.id, sheet);
        if (finish.alreadyFinished) return 1;
        std::fputc('.', stdout);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool sync = false;
    if (!args.empty() && args[0] == "--sync") {
        sync = true;
        args.erase(args.begin());
    }
    try {
        if (args.size() == 2 && args[0] == "setup") return setup(args[1]);
        if (args.size() == 4 && args[0] == "register") return registerMany(sync, args[1], args[2], std::stoi(args[3]));
        if (args.size() == 5 && args[0] == "finish")
            return finishMany(sync, args[1], args[2], args[3], std::stoi(args[4]));
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: see the comment at the top of serverHelper.cpp\n";
    return 2;
}

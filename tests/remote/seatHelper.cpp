// One seat of a lab on the school service, driven from the command line: the lab tests start
// several of these against one service at once.
//
//   trigtest_remote_seat [--sync] register URL CA PREFIX COUNT    registers PREFIX0 .. PREFIX<COUNT-1>
//   trigtest_remote_seat [--sync] finish URL CA LOGIN PASSWORD COUNT
//                                                   logs in, then finishes COUNT tests, writing
//                                                   '.' after each one the service confirmed
//
// --sync: write 'r' when ready, then wait for standard input to end, so that the test starts all
// copies at one moment. Exit status 0 when everything succeeded, 1 otherwise.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "remote/ServiceLabStore.h"

namespace {

using namespace trigtest;

void ready(bool sync) {
    if (!sync) return;
    std::fputc('r', stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
}

ServiceLabStore seatOn(const std::string& url, const std::string& ca) {
    const ParsedServiceAddress address = parseServiceAddress(url);
    if (!address.address) throw std::runtime_error(address.problem);
    // A busy machine answers eight seats at once more slowly than one.
    return ServiceLabStore(std::make_unique<ServiceClient>(*address.address, ca, 60), "lab-seat");
}

int registerMany(bool sync, const std::string& url, const std::string& ca, const std::string& prefix, int count) {
    ServiceLabStore seat = seatOn(url, ca);
    ready(sync);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::string login = prefix + std::to_string(i);
        const RegistrationForm form{"Фамилия", "Имя", login, "pw" + login};
        const RegistrationOutcome outcome = seat.registerStudent(form, checkRegistrationForm(form), {});
        if (!outcome.endProgram) {
            std::cerr << "not registered: " << login << ": " << (outcome.notice ? outcome.notice->text : "") << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int finishMany(bool sync, const std::string& url, const std::string& ca, const std::string& login,
               const std::string& password, int count) {
    ServiceLabStore seat = seatOn(url, ca);
    const LoginOutcome in = seat.logIn(login, password, {});
    if (!in.openMenu) {
        std::cerr << "not logged in: " << login << ": " << (in.notice ? in.notice->text : "") << "\n";
        return 1;
    }
    ready(sync);
    AnswerSheet sheet;
    sheet.setTicked(1, true);
    for (int i = 0; i < count; ++i) {
        const StartedAttempt attempt = seat.startAttempt(login);
        const FinishOutcome finish = seat.finishAttempt(attempt, false, sheet, login);
        if (!finish.graded || finish.endProgram) {
            std::cerr << "not graded: " << finish.notice.text << "\n";
            return 1;
        }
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
        if (args.size() == 5 && args[0] == "register")
            return registerMany(sync, args[1], args[2], args[3], std::stoi(args[4]));
        if (args.size() == 6 && args[0] == "finish")
            return finishMany(sync, args[1], args[2], args[3], args[4], std::stoi(args[5]));
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: see the comment at the top of seatHelper.cpp\n";
    return 2;
}

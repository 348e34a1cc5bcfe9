#include "lab/FolderLabStore.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "lab/seatRules.h"
#include "store/StoreError.h"

namespace trigtest {

namespace {

// The store's own notice, saying first that the test has not begun.
Notice startFailureNotice(const std::exception& error) {
    Notice notice = storeFailureNotice(error);
    notice.text = "Тест не начат. " + notice.text;
    return notice;
}

}  // namespace

FolderLabStore::FolderLabStore(RecordStore& store, UniformSource uniform, HashCost cost, AttemptStamper stamper)
    : m_store(store), m_uniform(std::move(uniform)), m_cost(cost), m_stamper(std::move(stamper)) {}

RegistrationOutcome FolderLabStore::registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked,
                                                    const StillWanted& stillWanted) {
    // The hash is made before the lock is taken: the lock is never held across it.
    const std::optional<std::string> hash = hashPasswordForStore(form.password, m_cost);
    if (!wanted(stillWanted)) return checked;
    return storeRegistration(m_store, form, hash, checked);
}

LoginOutcome FolderLabStore::logIn(const std::string& login, const std::string& password,
                                   const StillWanted& stillWanted) {
    const LoginLookup lookup = lookUpLogin(m_store, login);
    if (!lookup.entry) return lookup.outcome;
    const PasswordCheck check = checkPassword(*lookup.entry, password, m_cost);
    // Nothing is written for a login nobody waits for any more: no seat file, no new entry.
    if (!wanted(stillWanted)) return {};
    return completeLogin(m_store, login, lookup, check);
}

void FolderLabStore::setVariantSource(VariantSource source, BelowSource below) {
    m_source = source;
    m_below = std::move(below);
}

StartedAttempt FolderLabStore::startAttempt(const std::string& student) {
    // The seat draws; the start is recorded with its variant before the student sees it, so that
    // closing the window and starting again never hides a redraw from the teacher.
    try {
        const DrawnVariant drawn =
            m_source == VariantSource::Generated ? drawGeneratedVariant(m_below) : drawVariant(m_uniform);
        recordAttemptStart(m_store, student, drawn.number, m_stamper);
        return {drawn, 0, std::nullopt};
    } catch (const std::exception& error) {
        return {std::nullopt, 0, startFailureNotice(error)};
    }
}

FinishOutcome FolderLabStore::finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                            const std::string& student) {
    if (const std::optional<FinishOutcome> repeated = refusedAsRepeated(graded)) return *repeated;
    return finishTest(m_store, attempt.drawn ? attempt.drawn->number : 0, false, sheet, student, m_stamper);
}

HistoryOutcome FolderLabStore::grades(const std::string& student) { return listGrades(m_store, student); }

LogoutOutcome FolderLabStore::logOut() { return trigtest::logOut(m_store); }

SaveResult FolderLabStore::saveOutside(const std::filesystem::path& target, std::string_view bytes) {
    return saveOutsideStore(m_store, target, bytes);
}

}  // namespace trigtest

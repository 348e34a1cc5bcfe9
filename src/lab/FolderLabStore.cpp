#include "lab/FolderLabStore.h"

#include <optional>
#include <string>
#include <utility>

#include "lab/seatRules.h"

namespace trigtest {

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

StartedAttempt FolderLabStore::startAttempt(const std::string&) {
    // A folder keeps no open attempt: the seat draws, and the finish records the variant it drew.
    return {drawVariant(m_uniform), 0, std::nullopt};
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

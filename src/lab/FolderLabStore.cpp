#include "lab/FolderLabStore.h"

#include <utility>

namespace trigtest {

FolderLabStore::FolderLabStore(RecordStore& store, UniformSource uniform, HashCost cost, AttemptStamper stamper)
    : m_store(store), m_uniform(std::move(uniform)), m_cost(cost), m_stamper(std::move(stamper)) {}

RegistrationOutcome FolderLabStore::registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked) {
    // The hash is made before the lock is taken: the lock is never held across it.
    return storeRegistration(m_store, form, hashPasswordForStore(form.password, m_cost), checked);
}

LoginOutcome FolderLabStore::logIn(const std::string& login, const std::string& password) {
    return trigtest::logIn(m_store, login, password, m_cost);
}

StartedAttempt FolderLabStore::startAttempt(const std::string&) {
    // A folder keeps no open attempt: the seat draws, and the finish records the variant it drew.
    return {drawVariant(m_uniform), 0, std::nullopt};
}

FinishOutcome FolderLabStore::finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                            const std::string& student) {
    return finishTest(m_store, attempt.drawn ? attempt.drawn->number : 0, graded, sheet, student, m_stamper);
}

HistoryOutcome FolderLabStore::grades(const std::string& student) { return listGrades(m_store, student); }

LogoutOutcome FolderLabStore::logOut() { return trigtest::logOut(m_store); }

SaveResult FolderLabStore::saveOutside(const std::filesystem::path& target, std::string_view bytes) {
    return saveOutsideStore(m_store, target, bytes);
}

}  // namespace trigtest

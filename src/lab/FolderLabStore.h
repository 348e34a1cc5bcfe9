#pragma once

#include "accounts/PasswordHash.h"
#include "lab/LabStore.h"
#include "quiz/attemptDetails.h"
#include "store/RecordStore.h"

namespace trigtest {

// The store folder a lab shares: the eight files and the attempt log, as every copy of the
// program has always kept them. Passwords are hashed and answers graded here, on the seat.
class FolderLabStore : public LabStore {
public:
    explicit FolderLabStore(RecordStore& store, UniformSource uniform = timeOfDayUniform,
                            HashCost cost = HashCost::interactive(), AttemptStamper stamper = stampNow);

    // An empty stillWanted: always wanted.
    RegistrationOutcome registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked,
                                        const StillWanted& stillWanted) override;
    LoginOutcome logIn(const std::string& login, const std::string& password,
                       const StillWanted& stillWanted) override;
    StartedAttempt startAttempt(const std::string& student) override;
    FinishOutcome finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                const std::string& student) override;
    HistoryOutcome grades(const std::string& student) override;
    LogoutOutcome logOut() override;
    SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes) override;

    RecordStore& records() { return m_store; }
    // Where the attempts' variants come from: the fixed five, drawn by the uniform source given
    // above (as always), or a generated one whose identity `below` draws.
    void setVariantSource(VariantSource source, BelowSource below = randomBelow);

private:
    RecordStore& m_store;
    UniformSource m_uniform;
    HashCost m_cost;
    AttemptStamper m_stamper;
    VariantSource m_source = VariantSource::Fixed;
    BelowSource m_below = randomBelow;
};

}  // namespace trigtest

/*
 * Builds a temporary folder of store files in the constructor and deletes it in the destructor, so
 * the object must outlive any store opened on directory(). One loop over the results fills both
 * the results log and the attempt log in memory, which keeps the two in the same order and in
 * agreement on login and grade. The files are written once the text is complete. The folder's name
 * is random, but the drawn answers come from a fixed seed, so runs with equal arguments read the
 * same data.
 */
#pragma once

// A store folder as a school leaves it after years of lessons: 30 students, `results` finished
// tests, each with its details in the attempt log, written directly.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "store/attemptLog.h"
#include "store/codepage.h"
#include "store/storeFiles.h"

namespace trigtest::bench {

// What the attempt log holds beside the finishes: nothing, as older copies wrote it, or the
// start of each attempt as copies now record it, one attempt in ten begun and never finished
// (the student closed the window and began again), on fixed or on generated variants.
enum class AttemptLog { FinishesOnly, WithStarts, GeneratedWithStarts };

class TeacherStore {
public:
    static constexpr int students = 30;

    explicit TeacherStore(long long results, AttemptTime day = {2026, 12, 31, 8, 0, 0, 180},
                          AttemptLog shape = AttemptLog::FinishesOnly)
        : m_directory(std::filesystem::temp_directory_path() /
                      ("trigtest-bench-teacher-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(m_directory);
        std::string logins, passwords, surnames, names;
        for (int s = 0; s < students; ++s) {
            logins += "student" + std::to_string(s) + "\r\n";
            passwords += "pw\r\n";
            // The store's files hold code page bytes, not UTF-8. The dereference relies on every
            // character having a place in that code page.
            surnames += *codepage::fromUtf8("Фамилия" + std::to_string(s)) + "\r\n";
            names += *codepage::fromUtf8("Имя") + "\r\n";
        }
        write(files::logins, logins);
        write(files::passwords, passwords);
        write(files::surnames, surnames);
        write(files::firstNames, names);
        write(files::accountCounter, " " + std::to_string(students) + " \r\n");
        std::string log;
        std::string attempts = attemptLogHeader() + "\r\n";
        std::mt19937 random(7);
        for (long long i = 0; i < results; ++i) {
            AttemptRecord record;
            // Results are numbered from 1, matching the place of their login and grade pair in the
            // results log.
            record.result = static_cast<std::size_t>(i + 1);
            record.login = "student" + std::to_string(i % students);
            record.time = day;
            record.time.minute = static_cast<int>(i % 60);
            record.computer = "PC-" + std::to_string(i % 12);
            // Generated variants run from 100000 to 999999 and take an extra draw, so their
            // answers differ from those of the other two shapes, which share the same sequence.
            record.variant = shape == AttemptLog::GeneratedWithStarts
                                 ? static_cast<int>(100000 + random() % 900000)
                                 : static_cast<int>(1 + i % 5);
            record.score = 1;
            for (int q = 0; q < 7; ++q) {
                const auto option = static_cast<std::size_t>(random() % 3);
                // Each question owns three neighbouring boxes: question 2 with option 1 ticks box
                // 7. Option 0 is the right one.
                record.boxes[static_cast<std::size_t>(q) * 3 + option] = true;
                record.right[static_cast<std::size_t>(q)] = option == 0;
                record.score += option == 0 ? 1 : 0;
            }
            // The score starts at 1, so it runs from 1 to 8: four right answers make 5 and grade
            // "3", and only seven right make 8 and grade "5".
            record.grade = record.score <= 3 ? "2" : record.score <= 5 ? "3" : record.score <= 7 ? "4" : "5";
            log += record.login + "\r\n" + record.grade + "\r\n";
            if (shape != AttemptLog::FinishesOnly) {
                const AttemptStart start{record.login, record.time, record.computer, record.variant};
                // Every tenth result, from the first on, gets an extra start line ahead of its
                // real start, so 1000 results leave 100 attempts unfinished.
                if (i % 10 == 0) {
                    AttemptStart abandoned = start;
                    abandoned.variant =
                        shape == AttemptLog::GeneratedWithStarts ? 100000 + static_cast<int>(i % 900000) : 1;
                    attempts += *codepage::fromUtf8(attemptStartLine(abandoned)) + "\r\n";
                }
                attempts += *codepage::fromUtf8(attemptStartLine(start)) + "\r\n";
            }
            attempts += *codepage::fromUtf8(attemptLine(record)) + "\r\n";
        }
        write(files::results, log);
        write(files::resultCounter, " " + std::to_string(results) + " \r\n");
        write(attemptLogFile, attempts);
    }
    ~TeacherStore() {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
    TeacherStore(const TeacherStore&) = delete;
    TeacherStore& operator=(const TeacherStore&) = delete;

    const std::filesystem::path& directory() const { return m_directory; }

private:
    void write(const char* file, const std::string& bytes) {
        // Binary mode keeps each "\r\n" as written on Windows too, and the temporary stream closes
        // the file at the end of the statement.
        std::ofstream(m_directory / file, std::ios::binary) << bytes;
    }

    std::filesystem::path m_directory;
};

}  // namespace trigtest::bench

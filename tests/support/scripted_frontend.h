// scripted_frontend.h: a front end played from a script, for tests of the
// rules with no screen (core/frontend.h).
//
// The script is the list of answers in the order the questions must come;
// each answer names the question it answers. A question that finds the
// script empty or another question first fails the test and gets the
// cautious answer of a front end that answers nothing. Every question asked
// and every progress report is logged as one line of text:
//   "file_exists X.47N", "bad_name 2 A/B", "new_name 0", "disk_error",
//   "printer_not_ready", "printer_failed", "screen_image",
//   "added 3", "status 0 Storing ", "name 0 Y", "bytes 0 12/24".
// Each report also keeps the row it carried, whole (reports).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/job_rows.h"

class ScriptedFrontend : public Frontend {
public:
    enum Ask { FILE_EXISTS, BAD_NAME, NEW_NAME, DISK_ERROR, PRINTER_NOT_READY, PRINTER_FAILED, SCREEN_IMAGE };
    struct Answer {
        Ask ask;
        int16_t choice;     // file_exists, bad_name, screen_image; 1/0 for the yes-or-no questions
        std::string name;   // new_name ("" gives no name)
    };
    static Answer exists(int16_t choice) { return {FILE_EXISTS, choice, ""}; }
    static Answer bad(int16_t choice) { return {BAD_NAME, choice, ""}; }
    static Answer name(const std::string& n) { return {NEW_NAME, 0, n}; }
    static Answer disk(bool retry) { return {DISK_ERROR, retry, ""}; }
    static Answer not_ready(bool again) { return {PRINTER_NOT_READY, again, ""}; }
    static Answer failed(bool again) { return {PRINTER_FAILED, again, ""}; }
    static Answer image(int16_t choice) { return {SCREEN_IMAGE, choice, ""}; }

    std::deque<Answer> script;
    std::vector<std::string> asked;    // the questions, in order
    std::vector<std::string> events;   // the progress reports, in order

    int16_t file_exists(const char* file, const char* on_disk, bool without_exit) override {
        const Answer* a = next(FILE_EXISTS, std::string("file_exists ") + file + (without_exit ? " (no exit)" : ""));
        return a ? a->choice : Frontend::file_exists(file, on_disk, without_exit);
    }
    int16_t bad_name(int16_t reason, const char* n) override {
        const Answer* a = next(BAD_NAME, "bad_name " + std::to_string(reason) + " " + n);
        return a ? a->choice : Frontend::bad_name(reason, n);
    }
    bool new_name(NameAsk what, const char* proposal, char* out) override {
        const Answer* a = next(NEW_NAME, "new_name " + std::to_string(what) + (proposal ? std::string(" ") + proposal : ""));
        if (!a || a->name.empty()) return false;
        std::snprintf(out, NAME_ASK_SIZE, "%s", a->name.c_str());
        return true;
    }
    bool disk_error(const DiskError& error, bool cancel_only) override {
        const Answer* a = next(DISK_ERROR, std::string("disk_error") + (cancel_only ? " (cancel only)" : ""));
        last_disk_error = error;
        last_disk_error_name = error.name ? error.name : "";
        last_disk_error.name = nullptr;   // the caller's string ends with the call
        return a && a->choice;
    }
    bool printer_not_ready() override {
        const Answer* a = next(PRINTER_NOT_READY, "printer_not_ready");
        return a && a->choice;
    }
    bool printer_failed() override {
        const Answer* a = next(PRINTER_FAILED, "printer_failed");
        return a && a->choice;
    }
    int16_t screen_image() override {
        const Answer* a = next(SCREEN_IMAGE, "screen_image");
        return a ? a->choice : Frontend::screen_image();
    }

    // Told, not asked: "data_dir_lost PATH: reason".
    void data_dir_lost(const char* path, int sys_errno) override {
        events.push_back(std::string("data_dir_lost ") + path + ": " + std::strerror(sys_errno));
    }

    void row_added(int index, const StatusRow& row) override {
        report("added " + std::to_string(index), index, row, "");
    }
    void row_status(int index, const StatusRow& row, const char* word) override {
        report("status " + std::to_string(index) + " " + word, index, row, word);
    }
    void row_name(int index, const StatusRow& row) override {
        report("name " + std::to_string(index) + " " + row.name, index, row, "");
    }
    void row_bytes(int index, const StatusRow& row, uint32_t done, uint32_t total) override {
        report("bytes " + std::to_string(index) + " " + std::to_string(done) + "/" + std::to_string(total), index, row,
               "");
    }

    // A progress report with the row it carried.
    struct Report {
        std::string event;
        int index;
        StatusRow row;
        std::string word;
    };
    std::vector<Report> reports;

    DiskError last_disk_error{};
    std::string last_disk_error_name;

private:
    Answer current_{};
    void report(const std::string& event, int index, const StatusRow& row, const std::string& word) {
        events.push_back(event);
        reports.push_back({event, index, row, word});
    }
    const Answer* next(Ask ask, const std::string& line) {
        asked.push_back(line);
        if (script.empty()) {
            ADD_FAILURE() << "unscripted question: " << line;
            return nullptr;
        }
        if (script.front().ask != ask) {
            ADD_FAILURE() << "question out of turn: " << line;
            return nullptr;
        }
        current_ = script.front();
        script.pop_front();
        return &current_;
    }
};

// Several processes on one preset database: worker processes (worker/PresetWorkerMain.cpp) make
// random changes and log what each one reported; afterwards the file, the logs and a manager
// reading the file must agree.

#include "PresetTestSupport.h"

#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

using namespace vj;
using namespace vj::test;

namespace
{
/** A change as a worker logged it: what it meant to write and remove, and what it reported.
    `uncertain` is the last change of a killed worker, which may or may not have been stored. */
struct LoggedChange
{
    // The first word is the kind of change, the others are its operands. Their layout depends on
    // the kind and is taken apart in collect_().
    std::vector<std::string> words;
    bool reported = false;
    bool succeeded = false;
    bool uncertain() const { return !reported; }
    // Checks that forbid something rely on `succeeded`. Checks that look for an explanation accept
    // this wider set, since a killed worker may have stored its last change without logging the
    // result.
    bool mayHaveHappened() const { return succeeded || !reported; }
};

// The bank, name and flag a content had when it was stored. Later renames and flag changes are
// kept apart as edges that start from these values.
struct Added
{
    std::string bank, name, flag;
    bool certain = false;
};

/** Reads every log and checks the final file against it. Every content, name and flag is written
    once only, so the values in the file name the change that wrote them. */
class LogReplay
{
public:
    // Appends one worker's log. "T" starts a change and lists its words, "R" gives the result of
    // the change started last, and "X" records an exported preset. Each log must be read once
    // only, or its changes would count twice.
    void read(const juce::File& log)
    {
        std::istringstream in(log.loadFileAsString().toStdString());
        std::string text;
        const auto first = changes.size();
        // Points into `changes`, whose elements may move when it grows. That is fine here because
        // each push_back is followed at once by a new assignment.
        LoggedChange* open = nullptr;
        while (std::getline(in, text))
        {
            std::istringstream words(text);
            std::string kind;
            words >> kind;
            if (kind == "T")
            {
                changes.push_back({});
                open = &changes.back();
                for (std::string word; words >> word;)
                    open->words.push_back(word);
            }
            else if (kind == "R" && open != nullptr)
            {
                int result = 0;
                // After "R" come the result and, for a refusal, the reason: "R 0 busy" counts as a
                // failure with the reason "busy", while "R 1" is a success.
                words >> result;
                std::string reason;
                std::getline(words, reason);
                open->reported = true;
                open->succeeded = result == 1;
                if (!open->succeeded)
                {
                    ++failures;
                    reasons[juce::String(reason).trim().toStdString()]++;
                    EXPECT_FALSE(juce::String(reason).trim().isEmpty())
                        << "a failure without reason: " << text;
                }
                open = nullptr;
            }
            else if (kind == "X")
            {
                std::string content, name, flag;
                words >> content >> name >> flag;
                exports.push_back({content, name, flag});
            }
        }
        // Starts at `first` so that changes from logs read earlier are not counted again. A "T"
        // without its "R" is still unreported here and counts as uncertain.
        for (auto i = first; i < changes.size(); ++i)
            uncertainChanges += changes[i].uncertain() ? 1 : 0;
    }

    int successes() const
    {
        int n = 0;
        for (const auto& change : changes)
            n += change.succeeded ? 1 : 0;
        return n;
    }
    int getFailures() const { return failures; }
    const std::map<std::string, int>& getReasons() const { return reasons; }
    int getUncertain() const { return uncertainChanges; }

    // Compares in both directions: what the file holds must be explained by a logged change, and
    // what the logs report must show in the file. It can run again after more logs were read,
    // because collect_() rebuilds its tables from all changes.
    void checkFile(const juce::File& file)
    {
        collect_();

        EXPECT_EQ(queryText(file, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM pragma_foreign_key_check"), 0);
        EXPECT_EQ(
            queryInt(file, "SELECT COUNT(1) FROM presets WHERE bankid NOT IN (SELECT bankid FROM banks)"), 0)
            << "slot rows of no bank";
        EXPECT_EQ(queryInt(file,
                           "SELECT COUNT(1) FROM presetcontents WHERE contentid NOT IN (SELECT contentid "
                           "FROM presets WHERE contentid IS NOT NULL)"),
                  0)
            << "orphan content";
        // The checks below identify a preset by its content, so one content must belong to one
        // slot.
        EXPECT_EQ(queryInt(file,
                           "SELECT COUNT(1) FROM (SELECT contentid FROM presets WHERE contentid IS NOT NULL "
                           "GROUP BY contentid HAVING COUNT(1) > 1)"),
                  0)
            << "content shared by two slots";

        // Dense positions: a row outside them would be hidden from every manager.
        const auto bankIndices = queryInts(file, "SELECT bankindex FROM banks ORDER BY bankindex");
        // With positions 0, 1, 3 the loop fails at i = 2, where 3 is found.
        for (size_t i = 0; i < bankIndices.size(); ++i)
            EXPECT_EQ(bankIndices[i], (juce::int64)i) << "bank positions";
        // All three conditions are needed. Slots 0, 2 fail because the maximum 2 is not 2 - 1, but
        // slots 0, 0, 2 have the right minimum and maximum and are caught by the distinct count
        // alone.
        EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM (SELECT bankid FROM presets GROUP BY bankid HAVING "
                                 "MIN(presetindex) <> 0 OR MAX(presetindex) <> COUNT(1) - 1 OR "
                                 "COUNT(DISTINCT presetindex) <> COUNT(1))"),
                  0)
            << "banks whose slot indices are not 0 to n-1";

        std::set<std::string> finalContents, finalBanks;
        for (const auto& bank : queryRows(file, "SELECT name FROM banks"))
        {
            finalBanks.insert(bank[0]);
            checkBank_(bank[0]);
        }
        // The inner join on the content leaves out empty slots, so only slots that hold a preset
        // are compared with the logs.
        for (const auto& row :
             queryRows(file, "SELECT b.name, p.name, p.flag, CAST(c.content AS TEXT) FROM presets "
                             "p JOIN banks b USING (bankid) JOIN presetcontents c USING "
                             "(contentid)"))
        {
            finalContents.insert(row[3]);
            // An empty name would vanish when a log line is split into words, so "-" stands for it
            // in the comparison.
            checkPreset_(row[0], row[1].empty() ? "-" : row[1], row[2], row[3]);
        }

        for (const auto& [content, store] : added)
        {
            // A reported store may be missing from the file only if a removal of it was logged
            // that happened or may have happened. `removed` holds both sorts, so being listed is
            // enough.
            if (store.certain && finalContents.count(content) == 0)
            {
                EXPECT_TRUE(removed.count(content) != 0)
                    << content << ": a reported store is neither in the file nor replaced by a later change";
            }
        }
        for (const auto& [content, certain] : removed)
        {
            // An uncertain removal allows both outcomes, so only reported ones are enforced.
            if (certain)
            {
                EXPECT_EQ(finalContents.count(content), 0u)
                    << content << ": a reported removal did not happen";
            }
        }
        for (const auto& content : failedContents)
            EXPECT_EQ(finalContents.count(content), 0u) << content << ": a failed store is in the file";

        for (const auto& [root, certain] : bankRoots)
        {
            if (!certain)
                continue;
            // Despite its name, the flag means that the bank is accounted for: one of the names it
            // may have had is in the file or was deleted. Every name on the way counts, because a
            // deletion is logged under the name the bank had at that moment.
            bool gone = false;
            for (const auto& name : reached_(bankEdges, root))
                gone = gone || finalBanks.count(name) != 0 || removedBanks.count(name) != 0;
            EXPECT_TRUE(gone) << root << ": a reported new bank is neither in the file nor deleted";
        }
        for (const auto& [name, certain] : removedBanks)
        {
            if (certain)
            {
                EXPECT_EQ(finalBanks.count(name), 0u) << name << ": a reported bank deletion did not happen";
            }
        }

        // An export shows a preset as it was at some moment, perhaps before later renames. Its
        // name and flag therefore need only lie somewhere on the chain, not at its end as for the
        // final file.
        for (const auto& [content, name, flag] : exports)
        {
            ASSERT_NE(content, "EMPTY") << "an export wrote an empty content";
            ASSERT_TRUE(added.count(content) != 0) << content << ": exported but never stored";
            // For a content that was never renamed, the lookup yields an empty set of edges, and
            // only the name it was stored with is accepted.
            EXPECT_TRUE(onChain_(presetNames[content], added[content].name, name))
                << content << " exported as " << name;
            EXPECT_TRUE(onChain_(presetFlags[content], added[content].flag, flag))
                << content << " exported with " << flag;
        }
    }

    /** A manager reading the file shows every row it holds, with its content. */
    static void checkManagerSeesEverything(const juce::File& file)
    {
        PresetManager manager(kProduct, 0, file);
        ASSERT_TRUE(manager.open(false)) << manager.getLastError();
        EXPECT_EQ(manager.getNumBanks(), queryInt(file, "SELECT COUNT(1) FROM banks"));
        juce::int64 slots = 0;
        // A multiset keeps duplicates, so a content shown in two slots would not pass for one
        // shown once.
        std::multiset<std::string> contents;
        for (int b = 0; b < manager.getNumBanks(); ++b)
            for (int p = 0; p < manager.getNumPresets(b); ++p, ++slots)
            {
                juce::MemoryBlock block;
                if (!manager.isPresetEmpty(b, p))
                {
                    EXPECT_TRUE(manager.getPresetContent(b, p, block));
                    contents.insert(block.toString().toStdString());
                }
            }
        // Empty slots are counted as well, since each has a row in `presets` even without content.
        EXPECT_EQ(slots, queryInt(file, "SELECT COUNT(1) FROM presets"));
        const auto stored = queryRows(file, "SELECT CAST(content AS TEXT) FROM presetcontents");
        std::multiset<std::string> storedContents;
        for (const auto& row : stored)
            storedContents.insert(row[0]);
        EXPECT_EQ(contents, storedContents);
    }

private:
    using Edges = std::map<std::string, std::vector<std::pair<std::string, bool>>>;

    // Turns the logged words into the tables that the checks use. Renames and flag changes carry
    // the content, the old value and the new value, bank renames just the two names. Changes that
    // were refused leave nothing but their contents in failedContents.
    void collect_()
    {
        added.clear();
        removed.clear();
        failedContents.clear();
        presetNames.clear();
        presetFlags.clear();
        bankRoots.clear();
        removedBanks.clear();
        bankEdges.clear();
        for (const auto& change : changes)
        {
            const auto& w = change.words;
            const auto& kind = w[0];
            const bool certain = change.succeeded;
            // `at` is the position of a content, which is followed by its name and flag. A refused
            // store is remembered too, because its content must not turn up in the file.
            const auto add = [&](const std::string& bank, size_t at)
            {
                if (change.mayHaveHappened())
                    added[w[at]] = {bank, w[at + 1], w[at + 2], certain};
                else
                    failedContents.insert(w[at]);
            };
            // "-" means that the slot held no content. The `or` keeps a reported removal reported
            // when an uncertain one of the same content comes later.
            const auto remove = [&](const std::string& content)
            {
                if (content != "-" && change.mayHaveHappened())
                    removed[content] = removed[content] || certain;
            };

            if (kind == "bank+" || kind == "bankimport")
            {
                if (change.mayHaveHappened())
                    bankRoots[w[1]] = certain;
                // An import lists three words per preset after the bank name. With two presets
                // there are 8 words: `at` takes 2 and 5, and stops at 8.
                for (size_t at = 2; kind == "bankimport" && at + 2 < w.size(); at += 3)
                    add(w[1], at);
            }
            else if (kind == "bankname" && change.mayHaveHappened())
                bankEdges[w[1]].push_back({w[2], certain});
            else if (kind == "bank-" || kind == "bankclear")
            {
                // Both kinds list the contents they removed from word 2 on, but a cleared bank
                // stays in the file, so only "bank-" marks the bank itself as removed.
                if (kind == "bank-" && change.mayHaveHappened())
                    removedBanks[w[1]] = certain;
                for (size_t at = 2; at < w.size(); ++at)
                    remove(w[at]);
            }
            else if (kind == "preset+")
                add(w[1], 2);
            else if (kind == "overwrite" || kind == "content")
            {
                // The replaced content is word 2 and the new one starts at word 3. If the change
                // was refused, remove() does nothing and add() files the new content as failed.
                remove(w[2]);
                add(w[1], 3);
            }
            else if ((kind == "rename" || kind == "flag") && change.mayHaveHappened())
                (kind == "rename" ? presetNames : presetFlags)[w[1]][w[2]].push_back({w[3], certain});
            else if (kind == "preset-" || kind == "clear")
                remove(w[1]);
        }

        // Two stored changes from the same value: one of them changed a row the other had changed.
        for (const auto* edges : {&bankEdges})
            checkLinear_(*edges);
        // Edges are kept per content, so equal starting names of two presets are not mistaken for
        // two changes of one value.
        for (const auto* all : {&presetNames, &presetFlags})
            for (const auto& [content, edges] : *all)
                checkLinear_(edges);
    }

    // Each value is written once, so a reported change away from it can happen only once. Two of
    // them mean that one worker overwrote a change it had not seen. Uncertain changes are not
    // counted: n1 to n2 reported and n1 to n3 cut short is a legal pair.
    static void checkLinear_(const Edges& edges)
    {
        for (const auto& [from, to] : edges)
        {
            int certain = 0;
            for (const auto& edge : to)
                certain += edge.second ? 1 : 0;
            EXPECT_LE(certain, 1) << "two reported changes of " << from;
        }
    }

    /** Every value reached from `start` through changes that may have happened. A killed worker's
        last change may share its start with a reported one, so the values form a tree. */
    static std::set<std::string> reached_(const Edges& edges, const std::string& start)
    {
        // The start is in the set from the beginning, so a value that was never changed reaches
        // itself.
        std::set<std::string> seen{start};
        std::vector<std::string> open{start};
        // A value is queued only when it is seen for the first time, so the loop ends even if the
        // edges led back to an earlier value.
        while (!open.empty())
        {
            const auto at = open.back();
            open.pop_back();
            if (const auto found = edges.find(at); found != edges.end())
                for (const auto& edge : found->second)
                    if (seen.insert(edge.first).second)
                        open.push_back(edge.first);
        }
        return seen;
    }

    // True when `value` is the start or may have been set at some time after it.
    static bool onChain_(const Edges& edges, const std::string& start, const std::string& value)
    {
        return reached_(edges, start).count(value) != 0;
    }

    /** True when `value` is reached from `start` and no reported change moved on from it. */
    static bool endsAt_(const Edges& edges, const std::string& start, const std::string& value)
    {
        if (!onChain_(edges, start, value))
            return false;
        // Suppose n1 was changed to n2. If that was reported, n1 is no longer accepted as the
        // final value. If it was cut short, both n1 and n2 are, since either may be in the file.
        if (const auto found = edges.find(value); found != edges.end())
            for (const auto& edge : found->second)
                if (edge.second)
                    return false;
        return true;
    }

    // Follows the renames backwards to the name the bank was created with, which identifies it
    // however often it was renamed.
    std::string rootOf_(const std::string& bankName) const
    {
        auto name = bankName;
        // Searches again after each step until no edge leads to the current name. With a to b and
        // b to c, the name c goes back to b and then to a, where the search ends. It relies on
        // names being written once, since a cycle of renames would keep it going.
        for (bool moved = true; moved;)
        {
            moved = false;
            for (const auto& [from, to] : bankEdges)
                for (const auto& edge : to)
                    if (edge.first == name && from != name)
                    {
                        name = from;
                        moved = true;
                    }
        }
        return name;
    }

    // The bank's first name must come from a logged creation or import, and its present one must
    // be where the renames end.
    void checkBank_(const std::string& name)
    {
        const auto root = rootOf_(name);
        EXPECT_TRUE(bankRoots.count(root) != 0) << name << ": a bank no reported change made";
        EXPECT_TRUE(endsAt_(bankEdges, root, name)) << name << ": a bank rename was lost or made up";
    }

    // Checks one filled slot of the file: its content must have been stored and not reported
    // removed, its name and flag must be the last ones set, and it must be in the bank it was
    // stored in.
    void checkPreset_(const std::string& bank, const std::string& name, const std::string& flag,
                      const std::string& content)
    {
        const auto found = added.find(content);
        ASSERT_TRUE(found != added.end()) << content << ": in the file, but no reported change stored it";
        // count() comes first so that the lookup adds no entry: being listed in `removed` counts
        // as a removal in checkFile().
        EXPECT_FALSE(removed.count(content) != 0 && removed[content]) << content << ": reported removed";
        EXPECT_TRUE(endsAt_(presetNames[content], found->second.name, name))
            << content << " is named " << name << ": a rename was lost or made up";
        EXPECT_TRUE(endsAt_(presetFlags[content], found->second.flag, flag))
            << content << " has flag " << flag << ": a flag change was lost or made up";
        // The bank may have been renamed since the store, so the two names are compared by the
        // bank they go back to.
        EXPECT_EQ(rootOf_(bank), rootOf_(found->second.bank)) << content << " is in another bank";
    }

    // Returns every column as text, with NULL as an empty string. SQL that cannot be prepared
    // fails the test instead of passing for an empty result.
    static std::vector<std::vector<std::string>> queryRows(const juce::File& file, const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK)
        {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                {
                    rows.emplace_back();
                    for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    {
                        const auto* text = sqlite3_column_text(statement, c);
                        // The text is copied into a std::string at once, because SQLite's pointer
                        // is valid only until the next step or the finalize.
                        rows.back().push_back(text == nullptr ? "" : reinterpret_cast<const char*>(text));
                    }
                }
            else
                ADD_FAILURE() << sqlite3_errmsg(db) << " in: " << sql;
            sqlite3_finalize(statement);
        }
        // Also reached when opening failed, since SQLite usually hands out a handle even then, and
        // it has to be closed.
        sqlite3_close(db);
        return rows;
    }

    // In order within each log, but the logs simply follow one another. The order between workers
    // is unknown, so the checks link changes by their values and never by their position here.
    std::vector<LoggedChange> changes;
    // Content, name and flag of each exported preset.
    std::vector<std::tuple<std::string, std::string, std::string>> exports;
    int failures = 0, uncertainChanges = 0;

    std::map<std::string, int> reasons; // of the refused changes, with their counts
    std::map<std::string, Added> added;
    std::map<std::string, bool> removed; // content, whether a reported change removed it
    std::set<std::string> failedContents;
    // For each content, the edges from an old value to the new ones, each with whether the change
    // was reported.
    std::map<std::string, Edges> presetNames, presetFlags; // by content
    // The name at creation and the name at deletion, each with whether the change was reported.
    std::map<std::string, bool> bankRoots, removedBanks;
    Edges bankEdges;
};

// Runs worker processes on the database of the fixture. Each one writes its own log, which is the
// only thing the test learns from it besides its exit code.
class PresetProcesses : public DatabaseTest
{
protected:
    std::unique_ptr<juce::ChildProcess> startWorker(int worker, unsigned seed, int changes)
    {
        auto child = std::make_unique<juce::ChildProcess>();
        const juce::StringArray arguments{
            VJ_PRESETS_WORKER,    file.getFullPathName(),          logOf(worker).getFullPathName(),
            juce::String(worker), juce::String((juce::int64)seed), juce::String(changes)};
        // Stream flags of 0 capture no output, so a worker cannot get stuck on a full pipe that
        // nobody reads.
        EXPECT_TRUE(child->start(arguments, 0));
        return child;
    }

    juce::File logOf(int worker) const { return folder.file("worker" + juce::String(worker) + ".log"); }

    // Reads the whole log again every 20 ms until it holds `count` successful results. Only the
    // sleeps are counted, so the limit is at least 60 seconds and longer when reading is slow.
    bool waitForStoredChanges(int worker, int count) const
    {
        for (int waited = 0; waited < 60000; waited += 20)
        {
            int stored = 0;
            for (const auto& line : juce::StringArray::fromLines(logOf(worker).loadFileAsString()))
                stored += line.startsWith("R 1") ? 1 : 0;
            if (stored >= count)
                return true;
            juce::Thread::sleep(20);
        }
        return false;
    }
};
} // namespace

TEST_F(PresetProcesses, ConcurrentRandomChangesAgreeWithTheirLogsAndTheFile)
{
    const struct
    {
        int workers;
        unsigned seed;
    } runs[] = {{2, 11u}, {4, 23u}};

    for (const auto& run : runs)
    {
        file.deleteFile();
        createDatabase();

        std::vector<std::unique_ptr<juce::ChildProcess>> children;
        // Neighbouring seeds give each worker its own random sequence: 11 and 12 in the first run,
        // 23 to 26 in the second.
        for (int w = 0; w < run.workers; ++w)
            children.push_back(startWorker(w, run.seed + (unsigned)w, 300));
        for (auto& child : children)
        {
            ASSERT_TRUE(child->waitForProcessToFinish(60000));
            EXPECT_EQ(child->getExitCode(), 0u);
        }

        LogReplay replay;
        for (int w = 0; w < run.workers; ++w)
            replay.read(logOf(w));
        std::cout << run.workers << " workers: " << replay.successes() << " changes stored, "
                  << replay.getFailures() << " refused\n";
        for (const auto& [reason, count] : replay.getReasons())
            std::cout << "  " << count << " x " << reason << "\n";
        // The workers ended by themselves, so each change they began must have its result in the
        // log.
        EXPECT_EQ(replay.getUncertain(), 0);
        // Refusals are normal when several processes write at once, but out of 300 tries per
        // worker more than a third must succeed on average: over 200 for two workers, over 400 for
        // four.
        EXPECT_GT(replay.successes(), 100 * run.workers) << "too few changes got through to test anything";
        replay.checkFile(file);
        LogReplay::checkManagerSeesEverything(file);
    }
}

TEST_F(PresetProcesses, WorkersKilledDuringWritesLeaveAnIntactFileWithEveryReportedChange)
{
    createDatabase();
    std::mt19937 random(7);
    // Lives across the rounds like the database itself: contents from round 0 are still in the
    // file in round 2 and need their log to explain them.
    LogReplay replay;

    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::pair<int, std::unique_ptr<juce::ChildProcess>>> children;
        for (int w = 0; w < 3; ++w)
        {
            // Gives 0 to 2, 10 to 12 and 20 to 22, so no two workers of this test share a log.
            const int worker = round * 10 + w;
            // The number of changes is far more than a worker gets through before it is killed.
            // The isRunning() check below would reveal one that finished.
            children.emplace_back(worker, startWorker(worker, 100u + (unsigned)worker, 1000000));
        }
        for (auto& [worker, child] : children)
        {
            // Each worker is killed at a random moment after it has stored a dozen changes, so the
            // test covers as much on a loaded machine as on an idle one.
            EXPECT_TRUE(waitForStoredChanges(worker, 12)) << "worker " << worker << " stored too few changes";
            juce::Thread::sleep(std::uniform_int_distribution<int>(0, 150)(random));
            EXPECT_TRUE(child->isRunning()) << "worker " << worker << " ended before it was killed";
            // The workers are killed one after another, so the first ones die while the others are
            // still writing.
            child->kill();
            // The log is read only after the process has ended, when nothing more can be added to
            // it.
            ASSERT_TRUE(child->waitForProcessToFinish(10000));
            replay.read(logOf(worker));
        }

        // The next process to open the file rolls back what a killed one left half written.
        PresetManager reopened(kProduct, 0, file);
        // Opened for writing because a read-only connection, such as the one in queryRows(),
        // cannot do that rollback.
        ASSERT_TRUE(reopened.open(true)) << reopened.getLastError();
        reopened.close(false);

        replay.checkFile(file);
        LogReplay::checkManagerSeesEverything(file);
    }
    std::cout << replay.successes() << " changes stored, " << replay.getFailures() << " refused, "
              << replay.getUncertain() << " cut short\n";
    EXPECT_GT(replay.successes(), 100);
}

// The worker pool: round-robin slots and slot-order results, failing jobs and
// threads, termination and restart, and the threads' end at unload and exit.
#include "search/worker_pool.h"

#include "morvane.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

// What one job saw: its thread and its place in the order of all job ends.
struct Record {
    int index = -1;
    bool throws = false;
    std::thread::id thread;
    int finishTicket = -1;
};

std::atomic<int> tickets{0};

void recordJob(void* arg) {
    auto& r = *static_cast<Record*>(arg);
    if (r.throws) throw std::bad_alloc();
    r.thread = std::this_thread::get_id();
    r.finishTicket = tickets.fetch_add(1);
}

struct BatchResult {
    int32_t rc;
    std::vector<int> visitOrder;
};

BatchResult runBatch(std::vector<Record>& records) {
    mv::WorkerBatch batch;
    for (size_t k = 0; k < records.size(); ++k) {
        records[k].index = static_cast<int>(k);
        batch.queue(recordJob, &records[k]);
    }
    BatchResult result{batch.run(), {}};
    batch.visit([&](void* arg) { result.visitOrder.push_back(static_cast<Record*>(arg)->index); });
    return result;
}

// Threads of the process. A first thread start may bring a sanitizer's own
// background thread, so the baseline is taken after one.
int threadsOfProcess() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The process's thread count once it settles at `expected`, or after two
// seconds: a joined thread can stay listed for a moment while the kernel
// finishes its exit, longer on a loaded machine.
int threadsSettlingAt(int expected) {
    int n = threadsOfProcess();
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = threadsOfProcess();
    }
    return n;
}

int baselineThreads() {
    std::thread([] {}).join();
    return threadsOfProcess();
}

TEST(WorkerPool, JobsGoRoundRobinAndResultsComeBackInSlotOrder) {
    struct Case {
        const char* what;
        int jobs;
        std::vector<int> visitOrder;
    };
    const Case cases[] = {
        {"one job runs on slot 0", 1, {0}},
        {"five jobs: jobs 0 and 4 share slot 0", 5, {0, 4, 1, 2, 3}},
        {"nine jobs: three on slot 0", 9, {0, 4, 8, 1, 5, 2, 6, 3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Record> records(static_cast<size_t>(c.jobs));
        const BatchResult result = runBatch(records);
        ASSERT_EQ(result.rc, MV_OK);
        EXPECT_EQ(result.visitOrder, c.visitOrder);
        for (const Record& r : records) {
            EXPECT_NE(r.thread, std::this_thread::get_id()) << "job " << r.index;
            // Same slot, same thread, in queue order; other slots, other threads.
            for (const Record& s : records) {
                if (s.index <= r.index) continue;
                const bool sameSlot = s.index % 4 == r.index % 4;
                EXPECT_EQ(s.thread == r.thread, sameSlot) << r.index << " and " << s.index;
                if (sameSlot) {
                    EXPECT_LT(r.finishTicket, s.finishTicket);
                }
            }
        }
    }
    EXPECT_EQ(mv::workerThreadCount(), 4);
}

TEST(WorkerPool, ResetBatchRunsASecondSetFromSlotZero) {
    std::vector<Record> first(3), second(2);
    mv::WorkerBatch batch;
    for (Record& r : first) batch.queue(recordJob, &r);
    ASSERT_EQ(batch.run(), MV_OK);
    batch.reset();
    for (Record& r : second) batch.queue(recordJob, &r);
    ASSERT_EQ(batch.run(), MV_OK);
    std::vector<Record*> visited;
    batch.visit([&](void* arg) { visited.push_back(static_cast<Record*>(arg)); });
    EXPECT_EQ(visited, (std::vector<Record*>{&second[0], &second[1]}));
    EXPECT_EQ(second[0].thread, first[0].thread);
    EXPECT_EQ(second[1].thread, first[1].thread);
}

TEST(WorkerPool, ThrowingJobFailsTheBatchAfterTheOthersFinishAndKeepsItsWorker) {
    std::vector<Record> records(8);
    records[2].throws = true;
    EXPECT_EQ(runBatch(records).rc, MV_ERR_INTERNAL);
    for (const Record& r : records)
        if (!r.throws) {
            EXPECT_GE(r.finishTicket, 0) << "job " << r.index << " had not finished";
        }

    // The worker of slot 2 still serves the next batch.
    std::vector<Record> again(4);
    ASSERT_EQ(runBatch(again).rc, MV_OK);
    EXPECT_EQ(mv::workerThreadCount(), 4);
    for (const Record& r : again) EXPECT_GE(r.finishTicket, 0);
}

TEST(WorkerPool, ThreadThatCannotStartFailsTheBatchWithoutRunningJobs) {
    MV_TerminateThreads();
    mv::refuseThreadStarts(true);
    std::vector<Record> records(4);
    EXPECT_EQ(runBatch(records).rc, MV_ERR_INTERNAL);
    mv::refuseThreadStarts(false);
    for (const Record& r : records) EXPECT_EQ(r.finishTicket, -1);
    std::vector<Record> again(4);
    EXPECT_EQ(runBatch(again).rc, MV_OK);
    EXPECT_EQ(mv::workerThreadCount(), 4);
}

TEST(WorkerPool, TerminateStopsTheThreadsAndTheNextBatchStartsNewOnes) {
    MV_TerminateThreads();  // nothing to stop the second time round
    MV_TerminateThreads();
    EXPECT_EQ(mv::workerThreadCount(), 0);
    const int idle = baselineThreads();

    std::vector<Record> first(4);
    ASSERT_EQ(runBatch(first).rc, MV_OK);
    EXPECT_EQ(threadsSettlingAt(idle + 4), idle + 4);
    MV_TerminateThreads();
    EXPECT_EQ(threadsSettlingAt(idle), idle);

    std::vector<Record> second(4);
    const BatchResult result = runBatch(second);
    EXPECT_EQ(result.rc, MV_OK);
    EXPECT_EQ(result.visitOrder, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(threadsSettlingAt(idle + 4), idle + 4);
}

TEST(WorkerPool, ManyCyclesOfBatchAndTerminate) {
    for (int cycle = 0; cycle < 1000; ++cycle) {
        std::vector<Record> records(5);
        ASSERT_EQ(runBatch(records).rc, MV_OK) << "cycle " << cycle;
        if (cycle % 2 == 0) MV_TerminateThreads();
    }
    MV_TerminateThreads();
    EXPECT_EQ(mv::workerThreadCount(), 0);
}

// The sanitizer runtimes keep records of a module loaded at run time (made
// at its first calls) that stay behind when it is unloaded; the leak check
// must not count them.
struct IgnoreRuntimeRecords {
#if defined(__SANITIZE_ADDRESS__)
    IgnoreRuntimeRecords() { __lsan_disable(); }
    ~IgnoreRuntimeRecords() { __lsan_enable(); }
#endif
};

// The shared library's own pool ends when the library is unloaded.
TEST(WorkerPool, UnloadingTheLibraryJoinsItsThreads) {
    const int before = baselineThreads();
    [[maybe_unused]] const IgnoreRuntimeRecords ignore;
    void* library = dlopen(MORVANE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Create = int32_t (*)(MVImage**, int32_t, int32_t, int32_t);
    using Delete = int32_t (*)(MVImage**);
    using Hough = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t);
    auto create = reinterpret_cast<Create>(dlsym(library, "MV_CreateImage"));
    auto remove = reinterpret_cast<Delete>(dlsym(library, "MV_DeleteImage"));
    auto hough = reinterpret_cast<Hough>(dlsym(library, "MV_HoughTransform"));
    ASSERT_TRUE(create && remove && hough);
    MVImage *src = nullptr, *dst = nullptr;
    ASSERT_EQ(create(&src, 16, 16, 1), MV_OK);
    EXPECT_EQ(hough(src, &dst, 0, 0, 0, 0, 0, -90, 90), MV_OK);
    EXPECT_EQ(threadsSettlingAt(before + 4), before + 4);
    remove(&src);
    remove(&dst);
    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(dlopen(MORVANE_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    EXPECT_EQ(threadsSettlingAt(before), before);
}

TEST(WorkerPoolDeathTest, ProgramThatExitsWithoutTerminatingEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<Record> records(4);
            const int32_t rc = runBatch(records).rc;
            std::exit(rc == MV_OK && mv::workerThreadCount() == 4 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

// worker_pool.cpp: the four worker threads, the batch hand-off and wait, and
// MV_TerminateThreads. Hand-off and completion go through one mutex and two
// condition variables: idle workers sleep instead of polling.
#include "search/worker_pool.h"

#include "frame/frame.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace mv {
namespace {

struct Slot {
    bool running = false;      // set by the worker while its loop runs
    bool stopRequest = false;  // the worker leaves its loop when it sees it
    bool hasJobs = false;      // the slot's queue holds jobs of the current batch
    std::thread thread;
    std::vector<WorkerBatch::Job*> jobs;  // oldest first; owned by the batch
};

struct SlotTable {
    Slot slots[kWorkerSlots];
};

// The pool's state lives as long as the library: its destructor stops and
// joins the threads when the program exits or the library is unloaded without
// MV_TerminateThreads, so that no worker runs library code past that point.
class Pool {
public:
    ~Pool() { terminate(); }

    std::mutex batchLock;  // held by a WorkerBatch for its whole life

    int32_t run(std::vector<WorkerBatch::Job>& jobs) {
        std::unique_lock lock(mutex_);
        if (!start()) return MV_ERR_INTERNAL;
        for (size_t k = 0; k < jobs.size(); ++k) {
            Slot& slot = table_->slots[k % kWorkerSlots];
            slot.jobs.push_back(&jobs[k]);
            slot.hasJobs = true;
        }
        pending_ = jobs.size();
        work_.notify_all();
        finished_.wait(lock, [&] { return pending_ == 0; });
        for (Slot& slot : table_->slots) {
            slot.jobs.clear();
            slot.hasJobs = false;
        }
        for (const WorkerBatch::Job& job : jobs)
            if (job.failed) return MV_ERR_INTERNAL;
        return MV_OK;
    }

    void terminate() {
        std::lock_guard batch(batchLock);
        std::unique_lock lock(mutex_);
        if (!table_) return;
        for (Slot& slot : table_->slots) slot.stopRequest = true;
        work_.notify_all();
        lock.unlock();
        for (Slot& slot : table_->slots)
            if (slot.thread.joinable()) slot.thread.join();
        lock.lock();
        table_.reset();
        if (hook_) hook_();
    }

    void setHook(void (*hook)()) {
        std::lock_guard lock(mutex_);
        hook_ = hook;
    }

    void refuse(bool value) {
        std::lock_guard lock(mutex_);
        refuseStarts_ = value;
    }

    int32_t threadCount() {
        std::lock_guard lock(mutex_);
        int32_t n = 0;
        if (table_)
            for (const Slot& slot : table_->slots) n += slot.thread.joinable() ? 1 : 0;
        return n;
    }

private:
    // Creates the slot table when absent and a thread for every slot that has
    // none; false when a thread cannot be started (the others stay idle).
    bool start() {
        if (!table_) table_ = std::make_unique<SlotTable>();
        for (Slot& slot : table_->slots) {
            slot.stopRequest = false;
            if (slot.thread.joinable()) continue;
            try {
                if (refuseStarts_)
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                slot.thread = std::thread([this, &slot] { workerLoop(slot); });
            } catch (...) {
                return false;
            }
        }
        return true;
    }

    void workerLoop(Slot& slot) {
        std::unique_lock lock(mutex_);
        slot.running = true;
        while (!slot.stopRequest) {
            if (slot.hasJobs) {
                // The batch leaves the queue alone until every job is done, so
                // it may be walked while a job runs unlocked.
                for (WorkerBatch::Job* job : slot.jobs) {
                    if (job->done) continue;
                    lock.unlock();
                    bool failed = false;
                    try {
                        job->function(job->arg);
                    } catch (...) {
                        failed = true;
                    }
                    lock.lock();
                    job->failed = failed;
                    job->done = true;
                    if (--pending_ == 0) finished_.notify_one();
                }
                slot.hasJobs = false;
            }
            work_.wait(lock, [&] { return slot.stopRequest || slot.hasJobs; });
        }
        slot.running = false;
    }

    std::mutex mutex_;                   // guards everything below and the jobs' flags
    std::condition_variable work_;       // a slot got jobs or a stop request
    std::condition_variable finished_;   // the last job of a batch is done
    std::unique_ptr<SlotTable> table_;   // absent until the first batch
    size_t pending_ = 0;
    void (*hook_)() = nullptr;
    bool refuseStarts_ = false;  // tests only: every thread start fails
};

Pool pool;

}  // namespace

WorkerBatch::WorkerBatch() { pool.batchLock.lock(); }

WorkerBatch::~WorkerBatch() { pool.batchLock.unlock(); }

void WorkerBatch::queue(JobFunction function, void* arg) {
    jobs_.push_back({function, arg, false, false});
}

int32_t WorkerBatch::run() {
    if (jobs_.empty()) return MV_OK;
    return pool.run(jobs_);
}

void terminateThreads() { pool.terminate(); }

void setTerminationHook(void (*hook)()) { pool.setHook(hook); }

int32_t workerThreadCount() { return pool.threadCount(); }

void refuseThreadStarts(bool refuse) { pool.refuse(refuse); }

}  // namespace mv

extern "C" {

MV_API void MV_TerminateThreads(void) {
    mv::guarded([] {
        mv::terminateThreads();
        return MV_OK;
    });
}

}  // extern "C"

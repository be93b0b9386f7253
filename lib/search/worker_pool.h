// worker_pool.h: the library's pool of four worker threads and the batch
// interface through which operations split their work into independent jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv {

// The pool has four slots whatever the processor count. Its threads start with
// the first batch and run until terminateThreads (MV_TerminateThreads) or the
// library's unload. Only one batch runs at a time: a WorkerBatch holds the
// pool's batch lock from construction to destruction.
//
// Use, on the thread that called the export:
//
//     std::vector<StripRecord> records(n);            // one record per job
//     WorkerBatch batch;                               // takes the batch lock
//     for (auto& r : records) batch.queue(runStrip, &r);  // job k -> slot k % 4
//     if (int32_t rc = batch.run()) return rc;        // MV_ERR_INTERNAL on failure
//     batch.visit([&](void* arg) { merge(*static_cast<StripRecord*>(arg)); });
//
// visit hands the jobs' arguments back in slot order: slot 0's jobs in the
// order they were queued (jobs 0, 4, 8, ...), then slot 1's (1, 5, ...), and so
// on. Callers that merge results in that order get the same result whichever
// thread finished first.
//
// A job function runs on a worker thread without any library lock. It may read
// its inputs (images, models) and write its own record only: it uses working
// images, never the image registry, the live-record sets or any other
// library-wide state, and never starts a batch. A batch gives exactly what its
// jobs give run one by one on the calling thread. An exception thrown by a job
// is caught on the worker: the job counts as done and failed, the worker goes
// on, and run() returns MV_ERR_INTERNAL once every other job has finished.
using JobFunction = void (*)(void* arg);

inline constexpr int kWorkerSlots = 4;

class WorkerBatch {
public:
    WorkerBatch();
    ~WorkerBatch();
    WorkerBatch(const WorkerBatch&) = delete;
    WorkerBatch& operator=(const WorkerBatch&) = delete;

    // Appends a job; the k-th job queued goes to slot k % 4.
    void queue(JobFunction function, void* arg);
    // Starts the pool if needed, hands the jobs to the workers and returns when
    // every job has finished: MV_OK, or MV_ERR_INTERNAL when a job threw or a
    // worker thread could not be started (then no job runs).
    int32_t run();
    // Drops the jobs, keeping the batch lock, so that a second set can be
    // queued (again from slot 0) and run: an operation of several passes.
    void reset() { jobs_.clear(); }
    // Calls fn(arg) for every queued job in slot order (see above).
    template <class Fn>
    void visit(Fn fn) const {
        for (std::size_t slot = 0; slot < kWorkerSlots; ++slot)
            for (std::size_t k = slot; k < jobs_.size(); k += kWorkerSlots) fn(jobs_[k].arg);
    }
    std::size_t size() const { return jobs_.size(); }

    struct Job {
        JobFunction function;
        void* arg;
        bool done;
        bool failed;
    };

private:
    std::vector<Job> jobs_;
};

// Stops and joins the four threads and frees the slots; nothing when the pool
// has not started. Also runs the release hook (below). Never call it from a job.
void terminateThreads();

// A routine that terminateThreads runs after the pool has stopped, for
// library-wide buffers that live as long as the pool (one hook; nullptr clears).
void setTerminationHook(void (*hook)());

// For tests: the number of worker threads currently started (0 to 4), and a
// switch that makes every later thread start fail as it would when the system
// has no thread to give.
int32_t workerThreadCount();
void refuseThreadStarts(bool refuse);

}  // namespace mv

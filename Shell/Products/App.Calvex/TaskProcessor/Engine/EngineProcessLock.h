// The process-wide engine lock: one stage at a time. A plain pointer on the
// user-interface thread, guarding against re-entry from nested message loops.
#pragma once

class IProcessContext;

class CEngineProcessLock {
public:
    // A second lock is an internal error.
    explicit CEngineProcessLock(IProcessContext* context);
    ~CEngineProcessLock();
    CEngineProcessLock(const CEngineProcessLock&) = delete;
    CEngineProcessLock& operator=(const CEngineProcessLock&) = delete;

    IProcessContext* GetContext() const { return context; }

    static bool IsLocked() { return current != nullptr; }
    // The user error ERR_CV_BATCH_ALREADY_IN_PROCESS while a stage runs.
    static void CheckNotLocked();
    // Sets PA_StopRequested in the running stage's context; internal error when none runs.
    static void RequestStop();

    // The running stage's lock lent, for as long as this lives, to stages
    // its own callback runs on this thread; given back however they end.
    class CLent {
    public:
        CLent() : held(current) { current = nullptr; }
        ~CLent() { current = held; }
        CLent(const CLent&) = delete;
        CLent& operator=(const CLent&) = delete;

    private:
        CEngineProcessLock* held;
    };

private:
    IProcessContext* context;
    static CEngineProcessLock* current;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kelvor
{
/**
    Keeps the services' worker threads out of the framework while the process exits.

    A host may call `exit()` with instances alive, and a worker may get its answer from the
    network at that very moment: it then parses, names keys and posts messages through the
    framework's statics (its string pool, the message queue) while the exiting thread destroys
    them. A worker holds a `Scope` while it runs such code after a wait, and never while it
    waits. The process's exit handler, registered by `prepare` when a service is built (after
    the framework's statics are in use, so that it runs before they go), shuts the gate and
    waits briefly for the scopes inside; a worker that finds the gate shut stays where it is
    until the process has ended.
*/
class WorkerExitGate
{
public:
    /** Registers the exit handler, once; call it before any worker can run. */
    static void prepare();

    class Scope
    {
    public:
        /** Returns at once, or never if the process is exiting. */
        Scope();
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    WorkerExitGate() = delete;
};
} // namespace kelvor

/*
 * Gathers the product's names and window sizes into one value, either on the calling thread or on
 * a short-lived thread with an 8 MiB stack. A job on the caller's stack carries the context or the
 * error text between the two, and the caller joins the thread before reading it. A separate
 * function caps the number of glibc allocator arenas.
 */
#include "ApplicationContext.h"

#include "domain/AppIdentity.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>

#include <exception>

using namespace orvalia::domain;

namespace orvalia::host {

ApplicationContext buildApplicationContext() {
    ApplicationContext context;
    context.productName = productName();
    context.version = productVersion();
    context.applicationIdentifier = applicationIdentifier();
    context.description = productDescription();
    context.mainWindow.label = QStringLiteral("main");
    context.mainWindow.title = productName();
    context.mainWindow.initialSize = QSize(1280, 820);
    context.mainWindow.minimumSize = QSize(1080, 700);
    return context;
}

namespace {

struct StartupJob {
    std::optional<ApplicationContext> context;
    QString error;
};

// An exception leaving a thread's start function would end the program, so both handlers turn it
// into text. The job's context then stays empty, which is how the caller recognises the failure.
void *runStartupJob(void *argument) {
    auto *job = static_cast<StartupJob *>(argument);
    try {
        job->context = buildApplicationContext();
    } catch (const std::exception &exception) {
        job->error = QStringLiteral("failed to create the application context: %1")
                         .arg(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        job->error = QStringLiteral("failed to create the application context");
    }
    return nullptr;
}

} // namespace

std::optional<ApplicationContext> buildApplicationContextOnStartupThread(QString *error) {
    constexpr std::size_t stackSize = 8 * 1024 * 1024;
    StartupJob job;
    pthread_attr_t attributes;
    pthread_t thread;
    const bool created = pthread_attr_init(&attributes) == 0 &&
                         pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
                         pthread_create(&thread, &attributes, runStartupJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) {
        *error = QStringLiteral("unable to create thread with 8MiB stack");
        return std::nullopt;
    }
    // The thread writes into `job`, which lives in this stack frame: neither reading it nor
    // returning is allowed before the join.
    pthread_join(thread, nullptr);
    if (!job.context)
        *error = job.error;
    // A plain return would copy this member of a local.
    return std::move(job.context);
}

void shareOneMemoryArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace orvalia::host

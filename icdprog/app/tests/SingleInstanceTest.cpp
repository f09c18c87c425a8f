// One copy per user: the lock refuses a second holder, and the second copy's raise request reaches
// the first.
#include "SingleInstance.h"
#include "Startup.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using zul::SingleInstance;

TEST(SingleInstance, SecondCopyIsRefusedAndRaisesTheFirst) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    // Qt keeps references to argc and argv, so both are locals that outlive the application
    // object. The raise wait further down needs this object's event processing.
    QCoreApplication app(argc, argv);
    zul::testing::TempFolder dir;
    const QString folder = QString::fromStdString(dir.path());
    SingleInstance first(zul::kSingleInstanceName, zul::kBringToFrontName, folder);
    // Same names and folder as the first, so both compete for one lock; the temporary folder keeps
    // a copy the user is running out of the test.
    SingleInstance second(zul::kSingleInstanceName, zul::kBringToFrontName, folder);
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(first.lockPath().endsWith(zul::kSingleInstanceName));
    EXPECT_FALSE(second.RequestRaise());  // nobody listens yet
    int raised = 0;
    ASSERT_TRUE(first.ListenForRaise([&] { ++raised; }));
    EXPECT_TRUE(second.RequestRaise());
    // The callback may run only once events are processed, so this spins the loop and stops as
    // soon as the count is 1, or fails after 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 5000);
    // The lock goes with its holder.
    {
        SingleInstance third(zul::kSingleInstanceName, zul::kBringToFrontName, folder);
        EXPECT_FALSE(third.TryAcquire());
    }
}

TEST(SingleInstance, LockIsFreeAgainWhenTheHolderEnds) {
    zul::testing::TempFolder dir;
    const QString folder = QString::fromStdString(dir.path());
    {
        // The inner scope destroys this holder before the next one tries.
        SingleInstance first("lock", "raise", folder);
        ASSERT_TRUE(first.TryAcquire());
    }
    SingleInstance next("lock", "raise", folder);
    EXPECT_TRUE(next.TryAcquire());
}

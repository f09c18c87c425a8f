// The Qt application every widget test runs in, created before the tests start. Tests run on the
// offscreen platform (ctest sets it; listing the tests at build time needs it as well).
#include <QApplication>

namespace {

QApplication* createApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zul-test";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

QApplication* const application = createApplication();

}  // namespace

#include "viewer/CMirocleApp.h"
#include "viewer/MirocleDeployment.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

bool asksForVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (asksForVersion(argc, argv)) {
        std::printf("%s (%s) %s\n%s\n", mirocle::kProductName, mirocle::kInternalName, mirocle::kFileVersion,
                    mirocle::kCopyrightLine);
        return 0;
    }
    // Before the toolkit starts: the read runs in a process of its own, best forked while the
    // program has no threads or connections yet.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CMirocleApp::readAheadCommandLineModel(arguments);
    // The browser's page is composed in software: composing it with OpenGL in the window
    // where the render views draw with their own GL contexts crashes the toolkit.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // The toolkit as the framework would start it, but ended here, before the static objects
    // (the application object among them) go: ending it after them crashes at exit.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication toolkit(argc, argv);
    return theApp.run(argc, argv);
}

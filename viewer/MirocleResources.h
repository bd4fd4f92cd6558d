#pragma once

// The program's resource script: strings, menus, accelerator table, icons and dialog templates by number,
// written into the framework's resource table once, before start-up uses any of them.
class MirocleResources {
public:
    static void install();

private:
    static void installStrings();
    static void installPrompts();
    static void installMenus();
    static void installAccelerators();
    static void installIcons();
    static void installDialogs();
};

/*
 * Turns a platform-neutral menu description into a GTK menu bar and carries a chosen item back to
 * the code that acts on it. install builds the menu tree on the main thread; its items name
 * actions by strings such as "app.copy", which GTK resolves to the actions registered during the
 * first install. Activation runs through run_action to a small function that receives the
 * GtkAppMenu and reaches the window, the web view or the caller's handler from there. The handler
 * and the About text are looked up at that moment, so a later install can replace them without
 * touching the actions.
 */
#include "desktop/gtk/gtk_app_menu.hpp"

#include "desktop/gtk/app_icon.hpp"
#include "desktop/gtk/main_thread.hpp"

namespace quindarex::desktop::gtk {

namespace {

using Kind = platform::AppMenuItem::Kind;

// The action carries the "app." prefix, and the rest of it must match a name in install's entries
// table, or the item has nothing to activate. A null accel means no shortcut is set.
struct Predefined {
    Kind kind;
    const char* label;
    const char* action;
    const char* accel;
};

// Services, Hide Others and Show All act on other applications, which a Linux desktop does not offer; they are
// left out of the menu bar.
constexpr Predefined kPredefined[] = {
    {Kind::About, "About", "app.about", nullptr},
    {Kind::Hide, "Hide", "app.hide", "<Primary>h"},
    {Kind::Quit, "Quit", "app.quit", "<Primary>q"},
    {Kind::Undo, "Undo", "app.undo", "<Primary>z"},
    {Kind::Redo, "Redo", "app.redo", "<Primary><Shift>z"},
    {Kind::Cut, "Cut", "app.cut", "<Primary>x"},
    {Kind::Copy, "Copy", "app.copy", "<Primary>c"},
    {Kind::Paste, "Paste", "app.paste", "<Primary>v"},
    {Kind::SelectAll, "Select All", "app.select-all", "<Primary>a"},
    {Kind::Fullscreen, "Fullscreen", "app.fullscreen", "F11"},
    {Kind::Minimize, "Minimize", "app.minimize", "<Primary>m"},
    {Kind::CloseWindow, "Close Window", "app.close-window", "<Primary>w"},
};

const Predefined* predefined(Kind k) {
    for (const auto& p : kPredefined) {
        if (p.kind == k) return &p;
    }
    // A null result makes install leave the item out of the menu.
    return nullptr;
}

using ActionFn = void (*)(GtkAppMenu&, GVariant*);
using BoundAction = std::pair<GtkAppMenu*, ActionFn>;

// param is the item's id for "custom" and null for the other actions, which are registered without
// a parameter type.
void run_action(GSimpleAction*, GVariant* param, gpointer data) {
    auto* b = static_cast<BoundAction*>(data);
    b->second(*b->first, param);
}

void free_action(gpointer data, GClosure*) { delete static_cast<BoundAction*>(data); }

// Null while there is no main window. The About dialog accepts a null parent; the other callers
// test for it.
GtkWindow* main_gtk_window(GtkPlatformApp& app) {
    GtkMainWindow* w = app.main_window();
    return w ? w->gtk_window() : nullptr;
}

void editing(GtkPlatformApp& app, const char* command) {
    if (app.main_window()) webkit_web_view_execute_editing_command(app.shell().view(), command);
}

// The About dialog's logo edge: GTK's own About dialogs draw theirs at 128 pixels.
constexpr int kAboutLogoSize = 128;

}  // namespace

// The handler and one reference to the logo belong to this object. Unlike delete, g_object_unref
// does not accept null, hence the test.
GtkAppMenu::~GtkAppMenu() {
    delete handler_;
    if (about_logo_) g_object_unref(about_logo_);
}

// Keeps the reference it gets from app_logo, so later dialogs reuse the image. A null result is
// not remembered, and the next call tries again.
GdkPixbuf* GtkAppMenu::about_logo() {
    if (!about_logo_ && store_) about_logo_ = app_logo(*store_, kAboutLogoSize);
    return about_logo_;
}

Result<void> GtkAppMenu::install(const std::vector<platform::AppSubmenu>& menu, platform::MenuHandler on_item) {
    // Capturing by reference works from another thread because call_on_main blocks the caller
    // until the lambda has returned.
    return call_on_main([&]() -> Result<void> {
        GtkApplication* gapp = app_.gtk_app();
        delete handler_;
        handler_ = new platform::MenuHandler(std::move(on_item));

        GMenu* bar = g_menu_new();
        for (const auto& sub : menu) {
            GMenu* submenu = g_menu_new();
            GMenu* section = g_menu_new();
            for (const auto& item : sub.items) {
                if (item.kind == Kind::Separator) {
                    // A separator closes the current section, and GTK draws the line between
                    // sections. Empty sections are not appended, so for A, separator, separator, B
                    // the second separator does nothing and the result is two sections, [A] and
                    // [B].
                    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
                        g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
                        g_object_unref(section);
                        section = g_menu_new();
                    }
                    continue;
                }
                if (item.kind == Kind::Custom) {
                    GMenuItem* mi = g_menu_item_new(item.text.c_str(), nullptr);
                    // Custom items share one action and differ only in the target string: an item
                    // with id "open-log" activates app.custom with "open-log", which ends in
                    // choose("open-log"). The item takes over the floating variant, so it is not
                    // released here.
                    g_menu_item_set_action_and_target_value(mi, "app.custom", g_variant_new_string(item.id.c_str()));
                    g_menu_append_item(section, mi);
                    g_object_unref(mi);
                    continue;
                }
                const Predefined* p = predefined(item.kind);
                if (!p) continue;
                if (item.kind == Kind::About) {
                    // Kept for the dialog, which is built only when the action fires, after the
                    // menu description may be gone. With several About items the last one sets the
                    // text.
                    about_name_ = item.about_name;
                    about_version_ = item.about_version;
                    std::string label = "About " + item.about_name;
                    g_menu_append(section, label.c_str(), p->action);
                } else {
                    g_menu_append(section, p->label, p->action);
                }
                if (p->accel) {
                    // GTK reads the array up to its null entry and replaces the action's earlier
                    // shortcuts with it.
                    const char* accels[] = {p->accel, nullptr};
                    gtk_application_set_accels_for_action(gapp, p->action, accels);
                }
            }
            // Appends what follows the last separator; after a trailing separator the section is
            // empty and is dropped. The submenu holds its own reference, so the local one is
            // released either way.
            if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
                g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
            }
            g_object_unref(section);
            g_menu_append_submenu(bar, sub.title.c_str(), G_MENU_MODEL(submenu));
            g_object_unref(submenu);
        }

        // The actions live in the application, not in the menu model, so a second install only
        // needs a new bar.
        if (!actions_added_) {
            actions_added_ = true;
            // Names here have no prefix: the application's action map is exposed to menus as
            // "app", so "copy" is reached as "app.copy".
            struct Entry {
                const char* name;
                const GVariantType* param;
                ActionFn fn;
            } entries[] = {
                {"custom", G_VARIANT_TYPE_STRING,
                 [](GtkAppMenu& m, GVariant* v) { m.choose(g_variant_get_string(v, nullptr)); }},
                {"about", nullptr,
                 [](GtkAppMenu& m, GVariant*) {
                     // Without a logo of its own the dialog shows the windows' 32-pixel icon, or the icon
                     // theme's missing-image sign where no window icon is set.
                     gtk_show_about_dialog(main_gtk_window(m.app()), "program-name", m.about_name().c_str(), "version",
                                           m.about_version().c_str(), "logo", m.about_logo(), nullptr);
                 }},
                {"hide", nullptr,
                 [](GtkAppMenu& m, GVariant*) {
                     if (GtkMainWindow* w = m.app().main_window()) (void)w->hide();
                 }},
                {"quit", nullptr, [](GtkAppMenu& m, GVariant*) { m.app().exit(0); }},
                {"undo", nullptr, [](GtkAppMenu& m, GVariant*) { editing(m.app(), WEBKIT_EDITING_COMMAND_UNDO); }},
                {"redo", nullptr, [](GtkAppMenu& m, GVariant*) { editing(m.app(), WEBKIT_EDITING_COMMAND_REDO); }},
                {"cut", nullptr, [](GtkAppMenu& m, GVariant*) { editing(m.app(), WEBKIT_EDITING_COMMAND_CUT); }},
                {"copy", nullptr, [](GtkAppMenu& m, GVariant*) { editing(m.app(), WEBKIT_EDITING_COMMAND_COPY); }},
                {"paste", nullptr, [](GtkAppMenu& m, GVariant*) { editing(m.app(), WEBKIT_EDITING_COMMAND_PASTE); }},
                {"select-all", nullptr,
                 [](GtkAppMenu& m, GVariant*) { editing(m.app(), WEBKIT_EDITING_COMMAND_SELECT_ALL); }},
                {"fullscreen", nullptr,
                 [](GtkAppMenu& m, GVariant*) {
                     GtkWindow* w = main_gtk_window(m.app());
                     if (!w) return;
                     GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
                     // The state comes from GDK rather than from a flag of our own, so a change
                     // made by the window manager counts too. A window not yet realized has no
                     // GdkWindow and is asked to go fullscreen.
                     if (gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_FULLSCREEN)) {
                         gtk_window_unfullscreen(w);
                     } else {
                         gtk_window_fullscreen(w);
                     }
                 }},
                {"minimize", nullptr,
                 [](GtkAppMenu& m, GVariant*) {
                     if (GtkWindow* w = main_gtk_window(m.app())) gtk_window_iconify(w);
                 }},
                {"close-window", nullptr,
                 [](GtkAppMenu& m, GVariant*) {
                     // Closing this way sends a delete event, so a handler for it can still keep
                     // the window, which destroying it directly would not allow.
                     if (GtkWindow* w = main_gtk_window(m.app())) gtk_window_close(w);
                 }},
            };
            for (const auto& e : entries) {
                GSimpleAction* a = g_simple_action_new(e.name, e.param);
                // The signal closure owns the pair and frees it through free_action when the
                // action goes away. The pair holds a plain pointer to this menu, which must
                // therefore live as long as the actions can fire.
                g_signal_connect_data(a, "activate", G_CALLBACK(run_action), new BoundAction(this, e.fn), free_action,
                                      GConnectFlags(0));
                g_action_map_add_action(G_ACTION_MAP(gapp), G_ACTION(a));
                g_object_unref(a);
            }
        }

        gtk_application_set_menubar(gapp, G_MENU_MODEL(bar));
        g_object_unref(bar);
        return ok();
    });
}

}  // namespace quindarex::desktop::gtk

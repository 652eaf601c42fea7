// SPDX-License-Identifier: MIT
// The program's window built with GTK 3, for the start-up against a peer
// toolkit: a window of 418 x 227 with a menu bar ("_Edit", its "Copy _Result"
// on Ctrl+R putting a verdict's text on the clipboard) and a client area that
// holds three labels and the verdict's empty one, three entries and two
// buttons at the program's places, in the program's font (DejaVu Sans, bold,
// 13 px); the menus keep the desktop's font. GTK sets the window's
// _NET_WM_PID itself, so startup_probe finds its first frame as the
// program's. Its accessibility is GTK's own: it joins the accessibility bus
// when there is one.

#include <gtk/gtk.h>

namespace {

void CopyResult(GtkMenuItem*, gpointer)
{
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "Scalene", -1);
}

void Place(GtkWidget* area, GtkWidget* child, int x, int y, int width, int height)
{
    gtk_widget_set_size_request(child, width, height);
    gtk_fixed_put(GTK_FIXED(area), child, x, y);
}

} // namespace

int main(int argc, char* argv[])
{
    gtk_init(&argc, &argv);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
        ".client, .client * { font-family: \"DejaVu Sans\"; font-size: 13px; font-weight: bold; }",
        -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Triangle");
    gtk_window_set_default_size(GTK_WINDOW(window), 418, 227);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkAccelGroup* keys = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), keys);
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* edit = gtk_menu_item_new_with_mnemonic("_Edit");
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), keys);
    GtkWidget* copy = gtk_menu_item_new_with_mnemonic("Copy _Result");
    gtk_widget_add_accelerator(
        copy, "activate", keys, GDK_KEY_r, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
    g_signal_connect(copy, "activate", G_CALLBACK(CopyResult), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), copy);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(edit), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), edit);

    GtkWidget* area = gtk_fixed_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(area), "client");
    const char* letters[] = { "A", "B", "C" };
    for (int i = 0; i < 3; ++i) {
        gtk_fixed_put(GTK_FIXED(area), gtk_label_new(letters[i]), 48, 40 + 32 * i);
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        Place(area, entry, 72, 32 + 32 * i, 65, 24);
    }
    gtk_fixed_put(GTK_FIXED(area), gtk_label_new(""), 176, 72);
    Place(area, gtk_button_new_with_label("Compute"), 176, 32, 75, 25);
    Place(area, gtk_button_new_with_label("Clear"), 288, 32, 75, 25);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

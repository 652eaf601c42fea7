"""The keyboard: tab order and its wrap, and which Enter clicks a button."""

TAB_ORDER = [("text", "A"), ("text", "B"), ("text", "C"),
             ("push button", "Compute"), ("push button", "Clear")]


def test_tab_walks_the_controls_in_order_and_wraps(triangle, desktop):
    triangle.wait_focus(*TAB_ORDER[0])
    for control in TAB_ORDER[1:] + TAB_ORDER[:1]:
        desktop.key("Tab")
        triangle.wait_focus(*control)


def test_shift_tab_walks_back_and_wraps_from_a_to_clear(triangle, desktop):
    triangle.wait_focus(*TAB_ORDER[0])
    for control in reversed(TAB_ORDER):
        desktop.key("shift+Tab")
        triangle.wait_focus(*control)


def test_enter_on_the_focused_compute_button_computes(triangle, desktop):
    triangle.fill("3", "4", "5")
    desktop.key("Tab")
    triangle.wait_focus("push button", "Compute")
    desktop.key("Return")
    triangle.wait_verdict("Scalene")


def test_enter_in_box_c_clicks_nothing(triangle, desktop):
    triangle.fill("3", "4", "5")
    assert triangle.focused() == ("text", "C")
    desktop.key("Return")
    # The Tab after Enter is handled after it: once the focus has moved, Enter
    # has had whatever effect it has.
    desktop.key("Tab")
    triangle.wait_focus("push button", "Compute")
    assert triangle.verdict() == ""
    assert triangle.box_text("C") == "5"
    _, _, width, height = triangle.client()
    triangle.wait_plain((width // 2 - 10, height - 10, width // 2 + 10, height))

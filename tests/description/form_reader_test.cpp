// The reader on component classes of its own, with no window behind them: what
// a description gives reaches each class's setters through its table, in file
// order, references once every component exists; and each kind of misfit
// fails with the line and the name that do not fit.

#include "form_reader.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The root of the objects, which the reader names an event's sender by; the
// program has its own.
class TObject {
public:
    // Declaring the copy constructor, even as deleted, keeps the compiler from supplying a default
    // one, so it is asked for here.
    TObject() = default;
    // Objects are known by their address here, as sender, field or owner, so a copy would count as
    // a different object.
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

namespace {

// Named ahead because TFakeComponent keeps a reference to the form, whose definition comes later.
class TFakeForm;

// Base of the components that a description creates in these tests. A component hands itself to
// its form on construction and writes to the form's Log, so a test can see the order of setter
// calls across objects. It must be created with new, as the form deletes it.
class TFakeComponent : public TObject, public TReadable {
public:
    explicit TFakeComponent(TFakeForm* owner);
    const std::string& Name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }

protected:
    void Log(const std::string& entry);

private:
    // The form owns this component and so outlives it, which keeps the reference valid.
    TFakeForm& form_;
    std::string name_;
};

class TBox : public TFakeComponent {
public:
    using TFakeComponent::TFakeComponent;
    static const TPropertyTable<TBox>& Properties()
    {
        // Built on the first call and shared by later ones. Label's setter is a lambda inside the
        // class, which lets it call the protected Log.
        static const auto table = TPropertyTable<TBox>("TBox")
                                      .Integer("Left", &TBox::SetLeft)
                                      .String("Label", [](TBox& box, const std::string& text) {
                                          box.Log(box.Name() + ".Label=" + text);
                                      });
        return table;
    }
    void SetLeft(std::int32_t left)
    {
        if (left < 0)
            throw EPropertyValueError("no box stands left of the form");
        Left = left;
        // The entry starts with the component's name, so the name must be set before the
        // properties; an expected entry such as Box1.Left=3 checks that too.
        Log(Name() + ".Left=" + std::to_string(left));
    }
    std::int32_t Left = 0;
};

// Not a TBox, and without properties: the tests use it as a child that Big adopts and as a buddy
// that SetBuddy refuses.
class TItem : public TFakeComponent {
public:
    using TFakeComponent::TFakeComponent;
    static const TPropertyTable<TItem>& Properties()
    {
        static const auto table = TPropertyTable<TItem>("TItem");
        return table;
    }
};

// A box with more: its base's properties and its own, and items inside it.
class TBigBox : public TBox {
public:
    using TBox::TBox;
    static const TPropertyTable<TBigBox>& Properties()
    {
        // The second argument brings in TBox's table, so "Left: 5" on a TBigBox goes to
        // TBox::SetLeft. This works one way: Colour on a plain TBox is an unknown property.
        static const auto table = TPropertyTable<TBigBox>("TBigBox", TBox::Properties())
                                      .Choice("Colour", { "red", "green" },
                                          [](TBigBox& box, const std::string& colour) {
                                              box.Log(box.Name() + ".Colour=" + colour);
                                          })
                                      .Reference("Buddy", &TBigBox::SetBuddy)
                                      .Event("OnPoke", &TBigBox::OnPoke);
        return table;
    }
    bool AdoptChild(TReadable& child) override
    {
        // Takes a TItem and refuses the rest, the null pointer being returned as false. TBox has
        // no such override, and an item inside Box1 fails with "cannot be placed inside".
        auto* item = dynamic_cast<TItem*>(&child);
        if (item)
            Items.push_back(item);
        return item;
    }
    void SetBuddy(TReadable& buddy)
    {
        // The cast lets through a TBox or a class derived from it, so another TBigBox would do. An
        // item gives null, and the text of the exception becomes the end of the reader's message.
        Buddy = dynamic_cast<TBox*>(&buddy);
        if (!Buddy)
            throw EPropertyValueError("'" + buddy.Name() + "' is no box");
        Log(Name() + ".Buddy=" + buddy.Name());
    }
    TBox* Buddy = nullptr;
    // Pointers without ownership; the form's owned_ keeps the items alive.
    std::vector<TItem*> Items;
    TEventHandler OnPoke;
};

// Plays the window: it owns the created components, collects their log and has String, Choice,
// Integer, Reference and Event properties. The names for fields and handlers are added by
// TPublishingForm.
class TFakeForm : public TObject, public TReadable {
public:
    const std::string& Name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    // Anything stands on the form.
    bool AdoptChild(TReadable&) override { return true; }

    static const TPropertyTable<TFakeForm>& Properties()
    {
        // Mood and Size have no setter: their values are checked and then dropped. "Size: 7"
        // leaves nothing in Log, but "Size: -2147483649" still fails as out of range.
        static const auto table = TPropertyTable<TFakeForm>("TFakeForm")
                                      .String("Title",
                                          [](TFakeForm& form, const std::string& title) {
                                              form.Log.push_back("Form.Title=" + title);
                                          })
                                      .Choice("Mood", { "calm" })
                                      .Integer("Size")
                                      .Reference("Main",
                                          [](TFakeForm& form, TReadable& main) {
                                              form.Log.push_back("Form.Main=" + main.Name());
                                          })
                                      .Event("OnOpen", &TFakeForm::OnOpen);
        return table;
    }

    // Takes ownership of a pointer that must come from new and be passed once; a second call with
    // it would delete the object twice.
    void Own(TReadable* component) { owned_.emplace_back(component); }

    // Shared by the form and its components, so entries from different objects keep their relative
    // order.
    std::vector<std::string> Log;
    TEventHandler OnOpen;
    std::vector<TObject*> Poked;
    bool Opened = false;

private:
    std::string name_;
    std::vector<std::unique_ptr<TReadable>> owned_; // what the description created
};

// Dereferences owner, so it must not be null. The definition stands here because Own needs the
// complete TFakeForm.
TFakeComponent::TFakeComponent(TFakeForm* owner)
    : form_(*owner)
{
    // The object is still being built at this point, so Own must do no more than keep the pointer:
    // a virtual call made there would not reach the derived class.
    owner->Own(this);
}

void TFakeComponent::Log(const std::string& entry) { form_.Log.push_back(entry); }

// Adds the names that a description binds to. The match must be full in both directions: a
// component or handler name without a counterpart here fails, and so does a field that gets no
// component or a handler that no event uses.
class TPublishingForm : public TFakeForm {
public:
    TBox* Box1 = nullptr;
    TBigBox* Big = nullptr;
    TItem* Item = nullptr;
    void Poke(TObject* sender) { Poked.push_back(sender); }
    void Open(TObject*) { Opened = true; }

    static const TPublishedTable& Published()
    {
        using T = TPublishingForm;
        static const TPublishedTable table = TPublishedTable("TPublishingForm")
                                                 .Field("Box1", &T::Box1)
                                                 .Field("Big", &T::Big)
                                                 .Field("Item", &T::Item)
                                                 .Handler("Poke", &T::Poke)
                                                 .Handler("Open", &T::Open);
        return table;
    }
};

// Line numbers are part of what is checked: line 1 follows the delimiter.
const std::string Fitting = R"(@TPublishingForm Form {
    Title: "Fake"
    Mood: calm
    Size: 7
    Main: Big
    OnOpen: Open
    @TBox Box1 {
        Left: 3
        Label: "first"
    }
    @TBigBox Big {
        Left: 5
        Colour: green
        Buddy: Box1
        OnPoke: Poke
        @TItem Item {
        }
    }
}
)";

// The form comes as TFakeForm& and is paired with TPublishingForm's table whatever its real class,
// which lets the last test pass a form that does not fit.
void Read(TFakeForm& form, const std::string& text)
{
    TFormReader(form, TFakeForm::Properties(), TPublishingForm::Published())
        .Read(ParseFormDescription(text));
}

TEST(FormReader, HandsEveryPropertyToItsSetterAndBindsTheNames)
{
    TPublishingForm form;
    Read(form, Fitting);

    EXPECT_EQ(form.Name(), "Form");
    // Asserted, because the pointers are followed below.
    ASSERT_NE(form.Box1, nullptr);
    ASSERT_NE(form.Big, nullptr);
    ASSERT_NE(form.Item, nullptr);
    EXPECT_EQ(form.Box1->Name(), "Box1");
    EXPECT_EQ(form.Box1->Left, 3);
    EXPECT_EQ(form.Big->Left, 5); // the base's property, on the derived class
    EXPECT_EQ(form.Big->Buddy, form.Box1);
    EXPECT_EQ(form.Big->Items, std::vector<TItem*> { form.Item });
    // In file order; the references once the whole tree exists, in file order too.
    const std::vector<std::string> expected { "Form.Title=Fake", "Box1.Left=3", "Box1.Label=first",
        "Big.Left=5", "Big.Colour=green", "Form.Main=Big", "Big.Buddy=Box1" };
    EXPECT_EQ(form.Log, expected);

    // The handlers are the form's, called with the sender.
    ASSERT_TRUE(form.OnOpen);
    form.OnOpen(&form);
    EXPECT_TRUE(form.Opened);
    ASSERT_TRUE(form.Big->OnPoke);
    // The test fires the event itself with Big as the sender, and Poke must have received that
    // same pointer.
    form.Big->OnPoke(form.Big);
    EXPECT_EQ(form.Poked, std::vector<TObject*> { form.Big });
}

struct TMisfit {
    const char* Name;
    std::string From;
    std::string To;
    std::string Message;
};

void PrintTo(const TMisfit& misfit, std::ostream* out) { *out << misfit.Name; }

class Misfit : public testing::TestWithParam<TMisfit> { };

TEST_P(Misfit, FailsWithTheLineAndTheName)
{
    const TMisfit& misfit = GetParam();
    std::string text = Fitting;
    const auto at = text.find(misfit.From);
    // Catches a From that Fitting does not contain; replace would otherwise throw
    // std::out_of_range for npos.
    ASSERT_NE(at, std::string::npos) << misfit.From;
    text.replace(at, misfit.From.size(), misfit.To);
    TPublishingForm form;
    try {
        Read(form, text);
        FAIL() << "the description was accepted";
    } catch (const EFormDescriptionError& error) {
        EXPECT_EQ(std::string(error.what()), "window description TPublishingForm" + misfit.Message);
    }
}

const std::string Line = ", line ";

// The two range cases lie one step outside 32 bits, 2147483648 above and -2147483649 below, but
// fit the parser's 64 bits, so it is the reader that refuses them. Three cases expect no line: an
// item inside Box1, the field Item without a component, and the handler Open without an event.
// FieldOfAnotherClass drops Box1's properties too, as a TItem has none.
INSTANTIATE_TEST_SUITE_P(FormReader, Misfit,
    testing::Values(TMisfit { "OtherRootClass", "@TPublishingForm", "@TFakeForm",
                        Line + "1: describes a TFakeForm, not a TPublishingForm" },
        TMisfit { "UnknownClass", "@TBox Box1", "@TCircle Box1",
            Line + "7: unknown component class 'TCircle'" },
        TMisfit { "UnknownProperty", "Label:", "Caption:", Line + "9: unknown property 'Caption'" },
        TMisfit { "PropertyOfTheDerivedClassOnTheBase", "Label: \"first\"", "Colour: red",
            Line + "9: unknown property 'Colour'" },
        TMisfit { "TextForANumber", "Left: 3", "Left: \"3\"",
            Line + "8: 'Left' takes a number, not a quoted text" },
        TMisfit { "NameForAText", "Title: \"Fake\"", "Title: Fake",
            Line + "2: 'Title' takes a quoted text, not a name" },
        TMisfit { "NumberForAChoice", "Colour: green", "Colour: 2",
            Line + "13: 'Colour' takes a name, not a number" },
        TMisfit { "NumberForAReference", "Buddy: Box1", "Buddy: 1",
            Line + "14: 'Buddy' takes a name, not a number" },
        TMisfit { "TextForAHandler", "OnPoke: Poke", "OnPoke: \"Poke\"",
            Line + "15: 'OnPoke' takes a name, not a quoted text" },
        TMisfit { "NumberBeyond32Bits", "Left: 3", "Left: 2147483648",
            Line + "8: 'Left' is out of range" },
        TMisfit { "IgnoredNumberStillChecked", "Size: 7", "Size: -2147483649",
            Line + "4: 'Size' is out of range" },
        TMisfit { "UnlistedChoice", "Colour: green", "Colour: blue",
            Line + "13: 'Colour' cannot be blue" },
        TMisfit {
            "UnlistedOnlyChoice", "Mood: calm", "Mood: cross", Line + "3: 'Mood' cannot be cross" },
        TMisfit { "ValueTheSetterRejects", "Left: 5", "Left: -5",
            Line + "12: no box stands left of the form" },
        TMisfit { "ReferenceToNothing", "Buddy: Box1", "Buddy: Box2",
            Line + "14: no component named 'Box2'" },
        TMisfit { "ReferenceTheSetterRejects", "Buddy: Box1", "Buddy: Item",
            Line + "14: 'Item' is no box" },
        TMisfit { "UnknownHandler", "OnPoke: Poke", "OnPoke: Prod",
            Line + "15: no handler named 'Prod' in TPublishingForm" },
        TMisfit { "ComponentWithoutAField", "@TBox Box1", "@TBox Box2",
            Line + "7: the component 'Box2' has no field in TPublishingForm" },
        TMisfit { "FieldOfAnotherClass",
            "    @TBox Box1 {\n        Left: 3\n        Label: \"first\"\n    }\n",
            "    @TItem Box1 {\n    }\n", Line + "7: the field 'Box1' cannot hold a TItem" },
        TMisfit { "NestedWhereNothingNests", "        Label: \"first\"\n",
            "        Label: \"first\"\n        @TItem Extra {\n        }\n",
            ": 'Extra' cannot be placed inside 'Box1'" },
        TMisfit { "FieldWithoutAComponent", "        @TItem Item {\n        }\n", "",
            ": the field 'Item' has no component in the description" },
        TMisfit { "HandlerBoundToNoEvent", "    OnOpen: Open\n", "",
            ": the handler 'Open' is bound to no event" }),
    [](const testing::TestParamInfo<TMisfit>& each) { return std::string(each.param.Name); });

// The published table holds member pointers of TPublishingForm, which have no meaning on a plain
// TFakeForm. The text and its class name fit here; the object does not.
TEST(FormReader, AFormOfAnotherClassCannotTakeThePublishedNames)
{
    TFakeForm form;
    try {
        Read(form, Fitting);
        FAIL() << "the names were bound";
    } catch (const EFormDescriptionError& error) {
        EXPECT_EQ(std::string(error.what()),
            "window description TPublishingForm, line 1: the window being read is not a "
            "TPublishingForm");
    }
}

} // namespace

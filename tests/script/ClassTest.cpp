/*
 * Binds small C++ classes to Lua with the Class builder and checks from scripts how calls,
 * properties, object lifetimes and value conversions behave. SetUp registers Widget, Button, Other
 * and the static functions of Calc on a new state for each test; the last test adds its own
 * classes on top. Tests push C++ objects as Lua globals, run script asserts or evaluate
 * expressions, then compare C++ state or the text of the raised error. A few file-level variables,
 * such as staticCounter and lastMade, let the C++ side see what a script did, and SetUp resets the
 * counter so tests do not affect each other.
 */
#include "script/Class.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/ByteArray.h"
#include "script/VarArgs.h"
#include "support/ScriptFixture.h"

namespace rf::script::test {
namespace {

// Stands for a host object that scripts hold but C++ may end. Kill only marks it destroyed and
// frees no memory, so a test can look at a dead object whose storage is still there.
class Widget : public engine::Object {
  public:
    const char* KindName() const override { return "Widget"; }
    void Kill() { MarkDestroyed(); }

    // Returns the new total, so results depend on earlier calls: Add(2) then Add(3) on a fresh
    // Widget give 2 and 5.
    int Add(int x) { return count += x; }
    std::string Name() const { return name; }
    void SetName(const std::string& n) { name = n; }
    int Level() const { return 3; }
    std::string Greet(const std::string& who) const { return name + " greets " + who; }
    std::string Greet(int times) const { return name + " x" + std::to_string(times); }

    int count = 0;
    std::string name = "w";
    // Const, so that binding the field directly must yield a property scripts can read but not
    // assign.
    const int id = 7;
};

class Button : public Widget {
  public:
    const char* KindName() const override { return "Button"; }
    std::string Label() const { return "button " + name; }
};

// Unrelated to Widget, which lets overloads taking either pointer be told apart.
class Other : public engine::Object {};

// A free function bound as a method: its first parameter takes the place of self, so scripts call
// w:Tag() with no arguments.
std::string Tag(const Widget& w) {
    return "tag:" + w.name;
}

enum class EMode : std::uint8_t { Slow = 1, Fast = 2 };
enum class ENotifyCause : int { None = 0, Click = 4 };

int staticCounter = 10;
const int staticFixed = 99;
// Weak, so it can watch an object made by New without keeping it alive and hiding a missing
// release.
std::weak_ptr<Widget> lastMade;
// Static functions get no state argument, so Forward reaches the running one through this pointer.
// SetUp points it at each test's own state.
State* current = nullptr;

struct Calc {
    static int Int(int x) { return x; }
    // The two Random overloads differ only in number type, and each returns the name of the one
    // that ran. Lua may pass both 1 and 0.5 as numbers, so the choice has to rest on the values.
    static std::string Random(int, int) { return "int"; }
    static std::string Random(double, double) { return "float"; }
    // Each Describe overload returns a different word, so the result tells which one the binder
    // picked. They cover no arguments, one argument of each kind, three integers, and a string
    // followed by a variable tail.
    static std::string Describe() { return "none"; }
    static std::string Describe(double) { return "number"; }
    static std::string Describe(const std::string&) { return "string"; }
    static std::string Describe(bool) { return "boolean"; }
    static std::string Describe(const std::vector<int>&) { return "table"; }
    static std::string Describe(FunctionRef) { return "function"; }
    static std::string Describe(Widget*) { return "Widget"; }
    static std::string Describe(Other*) { return "Other"; }
    static std::string Describe(int, int, int) { return "three"; }
    static std::string Describe(const std::string&, VarArgs rest) {
        // Count covers only what follows the string, and a nil that was passed counts: ('a', 1, 2,
        // 3) gives rest3 and ('a', nil) gives rest1.
        return "rest" + std::to_string(rest.Count());
    }

    static std::string Int64Text(std::int64_t v) { return std::to_string(v); }
    static std::string Uint64Text(std::uint64_t v) { return std::to_string(v); }
    static std::int64_t BigResult() { return 1234567890123LL; }

    static int Sum(const std::vector<int>& v) {
        int s = 0;
        for (int x : v) s += x;
        return s;
    }
    static std::vector<std::string> Split(const std::string& s) {
        std::vector<std::string> out;
        for (char c : s) out.emplace_back(1, c);
        return out;
    }
    // A missing argument and an explicit nil both arrive as an empty optional and give -1.
    static int OrDefault(std::optional<int> v) { return v.value_or(-1); }
    static engine::Vector3 Scale(engine::Vector3 v, float k) { return v * k; }
    // Alpha passes through unhalved, so the result also shows what a colour table without `a` was
    // read as.
    static engine::Color Dim(engine::Color c) { return {c.r / 2, c.g / 2, c.b / 2, c.a}; }
    static engine::Rect Grow(const engine::Rect& r) { return {r.x - 1, r.y - 1, r.width + 2, r.height + 2}; }
    static engine::Quaternion Same(engine::Quaternion q) { return q; }
    static engine::Vector2 Flip(engine::Vector2 v) { return {v.y, v.x}; }

    static std::string BytesInfo(std::span<const std::uint8_t> b) {
        // The first byte is read only when there is one; an empty span gives "0:-".
        return std::to_string(b.size()) + ":" + (b.empty() ? "-" : std::to_string(b[0]));
    }
    // Holds a zero and a 255 so that a conversion stopping at a zero byte or mangling high bytes
    // would show.
    static std::vector<std::uint8_t> RawBytes() { return {0, 1, 2, 255}; }
    static std::shared_ptr<ByteArray> ByteObject() {
        return std::make_shared<ByteArray>(std::vector<std::uint8_t>{9, 0, 7});
    }

    static void Throws() { throw std::runtime_error("disk on fire"); }
    static std::tuple<bool, std::string> Pair() { return {false, "why"}; }
    // Call gives an empty result both when the script passed nil and when its function raised, so
    // -100 stands for either case.
    static int CallBack(FunctionRef f, int x) { return f.Call<int>(x).value_or(-100); }

    static std::shared_ptr<Widget> New(const std::string& name) {
        auto w = std::make_shared<Widget>();
        w->name = name;
        // Once this function returns, the script's handle is the only owner left; lastMade merely
        // observes.
        lastMade = w;
        return w;
    }
    // Takes and returns a Ref so a test can check that a live object comes back as the same
    // userdata and a destroyed one as nil.
    static engine::Ref<Widget> Echo(engine::Ref<Widget> w) { return w; }
    static bool IsGone(engine::Ref<Widget> w) { return w.IsGone(); }
    // The shape of a host helper that calls a script function by name with the caller's arguments.
    static std::optional<ValueList> Forward(const std::string& name, VarArgs rest) {
        // The name may be a dotted path such as Mod.Swap. All results are handed back, nils
        // included: Swap called with no arguments still yields three. A name that is not found
        // gives an empty optional, which the script sees as nil.
        return current->CallGlobalResults(name, rest);
    }
    static int Counter() { return staticCounter; }
    static void SetCounter(int v) { staticCounter = v; }
};

class ClassTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // Overloaded members need the casts, since a bare &Widget::Greet does not say which
        // function is meant. Registering the same name twice adds an overload rather than
        // replacing the first. Tag is bound like a member, and level has no setter, which makes it
        // read-only.
        Class<Widget>(*state, "Widget")
            .Method<&Widget::Add>("Add")
            .Method<static_cast<std::string (Widget::*)(const std::string&) const>(&Widget::Greet)>("Greet")
            .Method<static_cast<std::string (Widget::*)(int) const>(&Widget::Greet)>("Greet")
            .Method<&Tag>("Tag")
            .Method<&Widget::Kill>("Kill")
            .Property<&Widget::Name, &Widget::SetName>("name")
            .Property<&Widget::Level>("level")
            .Property<&Widget::count>("count")
            .Property<&Widget::id>("id")
            .Function<&Calc::New>("New");
        // Base links Button to Widget's members, statics included: Button.New works, though it
        // still makes a Widget.
        Class<Button>(*state, "Button").Base<Widget>().Method<&Button::Label>("Label");
        Class<Other>(*state, "Other");
        // With no C++ type this is a plain table of functions. Several registrations share the
        // names Random and Describe to form the overload sets, and counter and counterVar are two
        // routes to the same variable.
        Class<>(*state, "Calc")
            .Function<&Calc::Int>("Int")
            .Function<static_cast<std::string (*)(int, int)>(&Calc::Random)>("Random")
            .Function<static_cast<std::string (*)(double, double)>(&Calc::Random)>("Random")
            .Function<static_cast<std::string (*)()>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(double)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(const std::string&)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(bool)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(const std::vector<int>&)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(FunctionRef)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(Widget*)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(Other*)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(int, int, int)>(&Calc::Describe)>("Describe")
            .Function<static_cast<std::string (*)(const std::string&, VarArgs)>(&Calc::Describe)>("Describe")
            .Function<&Calc::Int64Text>("Int64Text")
            .Function<&Calc::Uint64Text>("Uint64Text")
            .Function<&Calc::BigResult>("BigResult")
            .Function<&Calc::Sum>("Sum")
            .Function<&Calc::Split>("Split")
            .Function<&Calc::OrDefault>("OrDefault")
            .Function<&Calc::Scale>("Scale")
            .Function<&Calc::Dim>("Dim")
            .Function<&Calc::Grow>("Grow")
            .Function<&Calc::Same>("Same")
            .Function<&Calc::Flip>("Flip")
            .Function<&Calc::BytesInfo>("BytesInfo")
            .Function<&Calc::RawBytes>("RawBytes")
            .Function<&Calc::ByteObject>("ByteObject")
            .Function<&Calc::Throws>("Throws")
            .Function<&Calc::Pair>("Pair")
            .Function<&Calc::CallBack>("CallBack")
            .Function<&Calc::Echo>("SameWidget")
            .Function<&Calc::IsGone>("IsGone")
            .Function<&Calc::Forward>("Forward")
            .StaticProperty<&Calc::Counter, &Calc::SetCounter>("counter")
            .StaticProperty<&staticCounter>("counterVar")
            .StaticProperty<&staticFixed>("fixed")
            .Enum<EMode>("EMode", {{"Slow", EMode::Slow}, {"Fast", EMode::Fast}})
            .Constant("VERSION", std::string("1.5"));
        state->Enum<ENotifyCause>("ENotifyCause",
                                  {{"None", ENotifyCause::None}, {"Click", ENotifyCause::Click}});
        // A file-level variable outlives each test's state, so it is put back to the value the
        // tests start from.
        staticCounter = 10;
        current = state.get();
    }

    void SetGlobal(const char* name, Widget* w) {
        // Pushing by pointer gives Lua a handle and no ownership, so the Widget may live on the
        // test's stack. A null or destroyed Widget makes the global nil.
        Stack<Widget*>::Push(state->Raw(), w);
        lua_setglobal(state->Raw(), name);
    }
};

TEST_F(ClassTest, OverloadsAreChosenByCountThenTypeThenIntegerOverFloat) {
    Widget w;
    SetGlobal("w", &w);
    Other other;
    Stack<Other*>::Push(state->Raw(), &other);
    lua_setglobal(state->Raw(), "other");
    struct Case {
        const char* call;
        const char* expected;
    };
    // Argument count decides first: 'x' alone takes the plain string overload, not the one with a
    // tail. Whole numbers prefer the integer overload, but one fraction is enough to switch, so
    // (1, 6.5) gives float. Button.New makes a Widget, hence the last of the object cases.
    const Case cases[] = {
        {"Calc.Random(1, 6)", "int"},
        {"Calc.Random(0.5, 2)", "float"},
        {"Calc.Random(1, 6.5)", "float"},
        {"Calc.Random(-3, 0)", "int"},
        {"Calc.Describe()", "none"},
        {"Calc.Describe(1.5)", "number"},
        {"Calc.Describe('x')", "string"},
        {"Calc.Describe(true)", "boolean"},
        {"Calc.Describe({1, 2})", "table"},
        {"Calc.Describe(function() end)", "function"},
        {"Calc.Describe(w)", "Widget"},
        {"Calc.Describe(other)", "Other"},
        {"Calc.Describe(Widget.New('n'))", "Widget"},
        {"Calc.Describe(Button.New('inherited static'))", "Widget"},
        {"Calc.Describe(1, 2, 3)", "three"},
        {"Calc.Describe('a', 1, 2, 3)", "rest3"},
        {"Calc.Describe('a', nil)", "rest1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval<std::string>(c.call), c.expected) << c.call << "\n" << Errors();
    }
    // When nothing fits, the message lists the argument types that were passed, not the
    // candidates.
    std::string err = ErrorOf("Calc.Random('a')");
    EXPECT_NE(err.find("no overload of 'Calc.Random' takes (string)"), std::string::npos) << err;
}

TEST_F(ClassTest, ArgumentErrorsNameTheFunctionAndTheTypes) {
    // Named as scripts call them: a dot for statics, a colon (and self not counted) for methods.
    struct Case {
        const char* code;
        const char* message;
    };
    Widget w;
    SetGlobal("w", &w);
    // A function with one signature can name the bad argument and the type it wanted; an
    // overloaded one can only list what it got. In w:Add('x') the string is argument #1 because
    // self is left out of the count.
    const Case cases[] = {
        {"Calc.Int('abc')", "script:1: bad argument #1 to 'Calc.Int' (number expected, got string)"},
        {"Calc.Random(1, {})", "no overload of 'Calc.Random' takes (number, table)"},
        {"w:Add('x')", "bad argument #1 to 'Widget:Add' (number expected, got string)"},
        {"w:Greet()", "no overload of 'Widget:Greet' takes ()"},
        {"Widget.Add(nil, 1)", "calling 'Widget:Add' on bad self (Widget expected, got nil)"},
    };
    for (const auto& c : cases) {
        std::string err = ErrorOf(c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.code << ": " << err;
    }
    // An absent argument is reported differently from a nil one.
    EXPECT_NE(ErrorOf("Calc.Int()").find("number expected, got no value"), std::string::npos);
    // Elements are checked too: a table whose second entry is a string is not an array of
    // integers.
    EXPECT_NE(ErrorOf("Calc.Sum({1, 'x'})").find("array of matching elements"), std::string::npos);
    // The table lacks z, and a missing component is an error here rather than zero.
    EXPECT_NE(ErrorOf("Calc.Scale({x = 1, y = 2}, 2)").find("Vector3"), std::string::npos);
    // A C++ exception becomes a Lua error that keeps its text and gains the script position.
    std::string err = ErrorOf("Calc.Throws()");
    EXPECT_NE(err.find("disk on fire"), std::string::npos) << err;
    EXPECT_NE(err.find("script:1:"), std::string::npos) << err;  // where the script called it
}

TEST_F(ClassTest, MethodsPropertiesAndInheritance) {
    Widget w;
    Button b;
    b.name = "ok";
    SetGlobal("w", &w);
    SetGlobal("b", &b);
    Run(R"(
        assert(w:Add(2) == 2 and w:Add(3) == 5)
        assert(w.count == 5)
        w.count = 11
        w.name = 'renamed'
        assert(w:Greet('you') == 'renamed greets you')
        assert(w:Greet(2) == 'renamed x2')
        assert(w:Tag() == 'tag:renamed')
        assert(w.level == 3 and w.id == 7)
        assert(w.missing == nil)
        assert(b:Label() == 'button ok' and b:Add(1) == 1 and b.name == 'ok')
        assert(Widget.Add(w, 1) == 12)
    )");
    // Script writes reach the C++ object: count was set to 11, then Widget.Add(w, 1) raised it to
    // 12.
    EXPECT_EQ(w.count, 12);
    EXPECT_EQ(w.name, "renamed");
    EXPECT_NE(ErrorOf("w.level = 4").find("property 'level' of 'Widget' is read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("w.id = 4").find("read-only"), std::string::npos);
    // Reading an unknown name gives nil, as in the script above, but writing one raises, so a
    // misspelt property does not vanish unnoticed.
    EXPECT_NE(ErrorOf("w.nothing = 4").find("'Widget' has no property 'nothing'"), std::string::npos);
    EXPECT_NE(ErrorOf("w.Label(w)").find("nil"), std::string::npos);  // a Widget has no Label
    // With a dot instead of a colon, 5 lands in the place of self, and the error is about self,
    // not a missing argument.
    std::string err = ErrorOf("w.Add(5)");
    EXPECT_NE(err.find("Widget expected"), std::string::npos) << err;
    // A derived object is accepted where its base is wanted, not the other way round.
    EXPECT_NE(ErrorOf("Button.Label(w)").find("Button expected"), std::string::npos);
}

TEST_F(ClassTest, StaticPropertiesEnumsAndConstants) {
    Run(R"(
        assert(Calc.counter == 10)
        Calc.counter = 12
        assert(Calc.counterVar == 12)
        Calc.counterVar = 13
        assert(Calc.fixed == 99)
        assert(Calc.EMode.Fast == 2 and Calc.EMode.Slow == 1)
        assert(ENotifyCause.Click == 4 and ENotifyCause.None == 0)
        assert(Calc.VERSION == '1.5')
        Calc.ScriptAdded = function() return 'mine' end
        assert(Calc.ScriptAdded() == 'mine')
    )");
    // 12 went in through the setter and was read back through the direct binding, which then wrote
    // 13.
    EXPECT_EQ(staticCounter, 13);
    EXPECT_NE(ErrorOf("Calc.fixed = 1").find("property 'fixed' of 'Calc' is read-only"), std::string::npos);
}

TEST_F(ClassTest, DestroyedObjectsRaiseAndReadAsNull) {
    auto w = std::make_unique<Widget>();
    SetGlobal("w", w.get());
    Run("keep = w  assert(not IsNull(w)) assert(IsNull(nil)) assert(not IsNull(5)) assert(not IsNull({}))");
    // Marks the object dead while its memory is still held by the unique_ptr. `keep` and `w` are
    // the same handle, so both turn null together.
    w->Kill();
    EXPECT_TRUE(Eval<bool>("IsNull(keep)"));
    // Looking up a method without calling it raises as well, so a script cannot fetch Add from a
    // dead object and call it later.
    for (const char* code :
         {"w:Add(1)", "return w.name", "w.name = 'x'", "return w.Add", "Widget.Add(w, 1)"}) {
        std::string err = ErrorOf(code);
        EXPECT_NE(err.find("object was destroyed"), std::string::npos) << code << ": " << err;
    }
    EXPECT_EQ(Eval<std::string>("tostring(w)"), "Widget: destroyed");
    // As an argument it reads as nil.
    EXPECT_EQ(Eval<std::string>("Calc.Describe(w)"), "Widget");
    EXPECT_TRUE(Eval<bool>("Calc.IsGone(w) and Calc.SameWidget(w) == nil"));
    // Frees the C++ object while Lua still holds handles to it, and the script checks below run
    // with those handles in place.
    w.reset();
    // Pushing a destroyed or null object gives nil.
    Widget gone;
    gone.Kill();
    SetGlobal("g", &gone);
    SetGlobal("n", nullptr);
    EXPECT_TRUE(Eval<bool>("g == nil and n == nil"));
}

TEST_F(ClassTest, SameObjectGivesSameUserdataWhileItLives) {
    Widget a;
    Widget b;
    SetGlobal("a1", &a);
    SetGlobal("a2", &a);
    SetGlobal("b1", &b);
    // One userdata per object is what lets scripts compare handles with == and use them as table
    // keys: a value stored under a1 is found under a2.
    Run("assert(a1 == a2) assert(a1 ~= b1) local t = {} t[a1] = 'x' assert(t[a2] == 'x')");
    Run("assert(Calc.SameWidget(a1) == a1) assert(not Calc.IsGone(a1))");
    // Base and derived handles of one object are one userdata, with the derived class's members.
    Button button;
    // The static type here is Widget, yet the handle must offer Label, so the object's own class
    // decides the members, not the type it was pushed as.
    Stack<engine::Ref<Widget>>::Push(state->Raw(), engine::Ref<Widget>(&button));
    lua_setglobal(state->Raw(), "asBase");
    Stack<Button*>::Push(state->Raw(), &button);
    lua_setglobal(state->Raw(), "asButton");
    Run("assert(asBase == asButton) assert(asBase:Label() == 'button w')");
}

TEST_F(ClassTest, ScriptCreatedObjectsAreOwnedByLua) {
    Run("made = Widget.New('mine') assert(made.name == 'mine') assert(made:Add(4) == 4)");
    // Without this check the test could pass on an object that never lived long enough to be
    // collected.
    ASSERT_FALSE(lastMade.expired());
    // Lua finalizes a userdata in one collection and frees it in a later one, so two full passes
    // are run.
    Run("made = nil collectgarbage() collectgarbage()");
    EXPECT_TRUE(lastMade.expired());
}

TEST_F(ClassTest, NumbersAnd64BitIntegers) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is passed as a decimal
    // string or a boxed 64-bit integer. Fractions are cut toward zero (-7.9 gives -7) and NaN
    // becomes 0. Results come back as ordinary numbers, exact for 1234567890123 because it is
    // below 2^53.
    const Case cases[] = {
        {"Calc.Int64Text(42)", "42"},
        {"Calc.Int64Text(-7.9)", "-7"},
        {"Calc.Int64Text('9007199254740993')", "9007199254740993"},
        {"Calc.Int64Text(' -12 ')", "-12"},
        {"Calc.Int64Text(9007199254740993LL)", "9007199254740993"},
        {"Calc.Int64Text(require('ffi').new('int64_t', -5))", "-5"},
        {"Calc.Uint64Text(18446744073709551615ULL)", "18446744073709551615"},
        {"Calc.Uint64Text('18446744073709551615')", "18446744073709551615"},
        {"tostring(Calc.Int(3.99))", "3"},
        {"tostring(Calc.Int(-3.99))", "-3"},
        {"tostring(Calc.Int(0/0))", "0"},
        {"tostring(Calc.BigResult())", "1234567890123"},
        {"type(Calc.BigResult())", "number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval<std::string>(c.expr), c.expected) << c.expr << "\n" << Errors();
    // Spaces around the digits are accepted, but trailing letters are not.
    EXPECT_NE(ErrorOf("Calc.Int64Text('12x')").find("number expected"), std::string::npos);
    // Boxed 64-bit integers are accepted, while a boxed double is refused even though its value is
    // a whole number.
    EXPECT_NE(ErrorOf("Calc.Int64Text(require('ffi').new('double', 1))").find("number expected"),
              std::string::npos);
}

TEST_F(ClassTest, BytesCrossAsStringsAndByteArrays) {
    // A byte vector returns as a Lua string, indexed from 1, while a ByteArray is a userdata
    // indexed from 0. Embedded zeros survive both ways, and either form can be passed where bytes
    // are wanted.
    Run(R"(
        assert(Calc.BytesInfo('\0abc') == '4:0')
        assert(Calc.BytesInfo('') == '0:-')
        local raw = Calc.RawBytes()
        assert(type(raw) == 'string' and #raw == 4 and raw:byte(4) == 255 and raw:byte(1) == 0)
        local b = Calc.ByteObject()
        assert(type(b) == 'userdata')
        assert(b.Length == 3 and b[0] == 9 and b[1] == 0 and b[2] == 7)
        assert(b:ToString() == '\9\0\7')
        assert(Calc.BytesInfo(b) == '3:9')
        b[1] = 200
        assert(b[1] == 200)
        local n = ByteArray.New('xy')
        assert(n.Length == 2 and n[1] == 121)
    )");
    // With length 3 the last index is 2; index 3 raises instead of giving nil as a Lua table
    // would.
    EXPECT_NE(ErrorOf("local b = Calc.ByteObject() return b[3]").find("index 3 out of range (length 3)"),
              std::string::npos);
    // Elements are single bytes, so 255 is the largest value that can be stored and 256 is refused
    // rather than wrapped to 0.
    EXPECT_NE(ErrorOf("local b = Calc.ByteObject() b[0] = 256").find("out of range"), std::string::npos);
    // Lua often turns numbers into strings by itself; here that would pass "5" as bytes, so a
    // number is rejected.
    EXPECT_NE(ErrorOf("Calc.BytesInfo(5)").find("string or ByteArray expected"), std::string::npos);
}

// Value types travel as plain tables with named fields, and a tuple becomes several results. Dim
// is given no alpha and returns 1, so a colour's alpha is optional, unlike a vector's z.
TEST_F(ClassTest, ValueTypesCollectionsAndCallbacks) {
    Run(R"(
        local v = Calc.Scale({x = 1, y = 2, z = 3}, 2)
        assert(v.x == 2 and v.y == 4 and v.z == 6)
        local c = Calc.Dim({r = 1, g = 0.5, b = 0})
        assert(c.r == 0.5 and c.g == 0.25 and c.a == 1)
        local r = Calc.Grow({x = 1, y = 1, width = 2, height = 3})
        assert(r.x == 0 and r.width == 4 and r.height == 5)
        local q = Calc.Same({x = 0, y = 0, z = 0, w = 1})
        assert(q.w == 1)
        local f = Calc.Flip({x = 1, y = 2})
        assert(f.x == 2 and f.y == 1)
        assert(Calc.Sum({1, 2, 3}) == 6 and Calc.Sum({}) == 0)
        local parts = Calc.Split('abc')
        assert(#parts == 3 and parts[3] == 'c')
        assert(Calc.OrDefault() == -1 and Calc.OrDefault(nil) == -1 and Calc.OrDefault(4) == 4)
        local ok, why = Calc.Pair()
        assert(ok == false and why == 'why')
        assert(Calc.CallBack(function(x) return x * 10 end, 4) == 40)
        assert(Calc.CallBack(nil, 4) == -100)
    )");
    // Host functions called from inside a coroutine can take and call functions too.
    Run("coroutine.wrap(function() fromCoroutine = Calc.CallBack(function(x) return x + 1 end, 1) end)()");
    // The function belongs to the coroutine that passed it, and Calc.CallBack ran 1 + 1 there.
    EXPECT_EQ(Eval<int>("fromCoroutine"), 2);
    // Varargs forwarded to a script function and its results handed back, from the main thread and
    // from a coroutine.
    Run(R"(
        Mod = { Swap = function(a, b, c) return c, b, a end }
        local x, y, z = Calc.Forward('Mod.Swap', 1, 'two', { 3 })
        assert(x[1] == 3 and y == 'two' and z == 1)
        coroutine.wrap(function()
            local p, q = Calc.Forward('Mod.Swap', 'a', nil, 'c')
            assert(p == 'c' and q == nil)
            inCoroutine = true
        end)()
        assert(inCoroutine)
        assert(Calc.Forward('Mod.Missing', 1) == nil)
        assert(select('#', Calc.Forward('Mod.Swap')) == 3)
    )");
    // A callback that raises is logged by the host call, and the script goes on.
    Run("result = Calc.CallBack(function() error('inside callback') end, 1)");
    // The error stops at the host call, which returns its fallback.
    EXPECT_EQ(Eval<int>("result"), -100);
}

// A face registered derived-first, with lambdas, plain functions, constants and read-only fields.
class Panel : public Widget {
  public:
    static constexpr int MAX_ITEMS = 12;
    // Shared by all Panels and kept between tests, so the test sets it to 0 before scripts count
    // with it.
    static inline int opened = 0;
    int Items() const { return items; }
    int items = 2;
};
// Adds nothing of its own; whatever a script can do with it comes through two levels of bases.
class Dialog : public Panel {};
// Deliberately never registered, to serve as a base that cannot be found.
class Unbound : public engine::Object {};

enum class ELayer : int { Back = 0, Front = 5 };
// One table of names serves both the script enums and the C++ lookups at the end of the test, so
// the two cannot drift apart.
inline constexpr auto LAYER_NAMES =
    core::EnumNames<ELayer>({{"Back", ELayer::Back}, {"Front", ELayer::Front}});

int Twice(const Panel& p) {
    return p.items * 2;
}

TEST_F(ClassTest, FacesTakeLambdasConstantsAndBasesInAnyOrder) {
    // Dialog before Panel, Panel before its own base is extended: the bases are found when used.
    Class<Dialog>(*state, "Dialog").Base<Panel>();
    // Covers the builder forms SetUp does not use: lambdas as arguments and as template
    // parameters, a name table for the enum, and StaticField. A property given only a getter is
    // read-only.
    Class<Panel>(*state, "Panel")
        .Base<Widget>()
        .Method("Grow", [](Panel& p, int by) { return p.items += by; })
        .Method<&Twice>("Twice")
        .Method<[](const Panel& p) { return "panel " + p.name; }>("Describe")
        .Property(
            "itemCount", [](const Panel& p) { return p.items; }, [](Panel& p, int n) { p.items = n; })
        .Property("doubled", [](const Panel& p) { return p.Items() * 2; })
        .Function("Open", [] { return ++Panel::opened; })
        .StaticProperty("openedCount", [] { return Panel::opened; })
        .Constant<&Panel::MAX_ITEMS>("MAX_ITEMS")
        .StaticField<&Panel::opened>("openedField")
        .Enum("ELayer", LAYER_NAMES);
    // The same names are registered again as a global, separate from the one inside Panel.
    state->Enum("ELayer", LAYER_NAMES);
    // Both links have been resolved by now, though Dialog named Panel before Panel was registered.
    EXPECT_TRUE(state->Core()->UnboundBases().empty());
    Class<>(*state, "Loose").Base<Unbound>();
    // The list names the class whose base is missing, not the base itself.
    EXPECT_EQ(state->Core()->UnboundBases(), std::vector<std::string>{"Loose"});

    Panel::opened = 0;
    Dialog d;
    d.name = "dlg";
    Stack<Dialog*>::Push(state->Raw(), &d);
    lua_setglobal(state->Raw(), "d");
    // Items start at 2: Grow(3) makes 5 and Twice gives 10, then setting 7 makes doubled 14.
    // Opening through Dialog and then Panel counts 1 and 2, since both names reach the same
    // function and counter.
    Run(R"(
        assert(d:Grow(3) == 5 and d:Twice() == 10 and d:Describe() == 'panel dlg')
        assert(d:Add(1) == 1 and d.name == 'dlg')
        d.itemCount = 7
        assert(d.itemCount == 7 and d.doubled == 14)
        assert(Dialog.Open() == 1 and Panel.Open() == 2 and Panel.openedCount == 2)
        assert(Panel.MAX_ITEMS == 12 and Dialog.MAX_ITEMS == 12)
        assert(Panel.openedField == 2)
        assert(Panel.ELayer.Front == 5 and ELayer.Back == 0)
    )");
    EXPECT_EQ(d.items, 7);
    // Property errors name the object's own class, Dialog, while the argument error further down
    // names Panel, where Grow was registered.
    EXPECT_NE(ErrorOf("d.doubled = 1").find("property 'doubled' of 'Dialog' is read-only"),
              std::string::npos);
    // StaticField is read-only even though the C++ variable is not const, whereas StaticProperty
    // on staticCounter allowed writes.
    EXPECT_NE(ErrorOf("Panel.openedField = 1").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("d:Grow('x')").find("bad argument #1 to 'Panel:Grow'"), std::string::npos);
    EXPECT_EQ(Panel::opened, 2);
    EXPECT_STREQ(core::NameOf(LAYER_NAMES, ELayer::Front), "Front");
    EXPECT_EQ(core::ValueOf(LAYER_NAMES, "Back"), ELayer::Back);
    // An unknown name gives an empty optional, so it cannot be mistaken for Back, whose value is
    // 0.
    EXPECT_FALSE(core::ValueOf(LAYER_NAMES, "Middle").has_value());
}

}  // namespace
}  // namespace rf::script::test

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/core/Status.h"

using engine::Result;
using engine::Status;

namespace {

TEST(StatusTest, SuccessFailureAndContext) {
    EXPECT_TRUE(Status().IsOk());
    EXPECT_TRUE(Status::Success());
    EXPECT_EQ(Status::Success().Error(), "");

    const Status failed = Status::Failure("no such file");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error(), "no such file");
    // A failure is never silent, even when its maker gave no words.
    EXPECT_FALSE(Status::Failure(""));
    EXPECT_EQ(Status::Failure("").Error(), "unknown error");

    EXPECT_EQ(failed.WithContext("scene.json").Error(), "scene.json: no such file");
    EXPECT_EQ(failed.WithContext("").Error(), "no such file");
    EXPECT_TRUE(Status::Success().WithContext("scene.json"));
}

// A value type with neither a default constructor nor a copy: the result must not need either.
struct Handle {
    explicit Handle(int id) : id(std::make_unique<int>(id)) {}
    std::unique_ptr<int> id;
};

Result<Handle> Open(int id) {
    if (id < 0) return Status::Failure("negative id " + std::to_string(id));
    return Handle(id);
}

// Passes a failure on without unpacking it, as callers up the stack do.
Result<int> OpenAndRead(int id) {
    Result<Handle> h = Open(id);
    if (!h) return h.AsStatus().WithContext("reading");
    return *h->id * 10;
}

TEST(ResultTest, CarriesMoveOnlyValuesAndPassesFailuresOn) {
    Result<Handle> h = Open(7);
    ASSERT_TRUE(h);
    EXPECT_EQ(*h->id, 7);
    Handle taken = h.TakeValue();
    EXPECT_EQ(*taken.id, 7);

    Result<int> read = OpenAndRead(3);
    ASSERT_TRUE(read.IsOk());
    EXPECT_EQ(read.Value(), 30);
    EXPECT_TRUE(read.AsStatus());

    Result<int> failed = OpenAndRead(-2);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error(), "reading: negative id -2");
    EXPECT_EQ(failed.ValueOr(5), 5);
    EXPECT_EQ(Result<int>(4).ValueOr(5), 4);
}

struct Shape {
    virtual ~Shape() = default;
    virtual int Sides() const = 0;
};
struct Square : Shape {
    int Sides() const override { return 4; }
};

Result<std::unique_ptr<Square>> MakeSquare(bool ok) {
    if (!ok) return Status::Failure("no room");
    return std::make_unique<Square>();
}

// What a factory of the interface does with the concrete kind's result.
Result<std::unique_ptr<Shape>> MakeShape(bool ok) { return MakeSquare(ok); }

TEST(ResultTest, ANarrowerResultPassesOnAsTheWiderOne) {
    Result<std::unique_ptr<Shape>> made = MakeShape(true);
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)->Sides(), 4);
    Result<std::unique_ptr<Shape>> failed = MakeShape(false);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error(), "no room");
}

TEST(ResultTest, FailureFormsAndContext) {
    struct Case {
        Result<std::string> result;
        std::string error;
    };
    Case cases[] = {
        {Result<std::string>::Failure("bad text"), "bad text"},
        {Result<std::string>::Failure(""), "unknown error"},
        // A success status holds no value, so it cannot make a successful result.
        {Result<std::string>(Status::Success()), "no value"},
    };
    for (Case& c : cases) {
        EXPECT_FALSE(c.result.IsOk()) << c.error;
        EXPECT_EQ(c.result.Error(), c.error);
        EXPECT_EQ(std::move(c.result).WithContext("line 3").Error(), "line 3: " + c.error);
    }
    Result<std::string> ok = Result<std::string>::Success("");
    EXPECT_TRUE(ok);
    EXPECT_EQ(ok.Error(), "");
    EXPECT_TRUE(std::move(ok).WithContext("line 3"));
}

TEST(ResultDeathTest, ReadingTheValueOfAFailureStopsWithItsMessage) {
    Result<int> failed = Result<int>::Failure("device gone");
    EXPECT_DEATH((void)failed.Value(), "device gone");
}

}  // namespace

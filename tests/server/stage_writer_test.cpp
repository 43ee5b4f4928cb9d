// Uploads kept many in one transaction: every stage handed over is answered
// once, a document sent twice keeps one id, and a stage the database refuses
// is refused alone while the others with it are kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

#include "base/Secrets.h"
#include "store/Migrations.h"
#include "store/SqliteDatabase.h"
#include "store/StageWriter.h"

namespace stageserver {
namespace {

struct WriterFixture : ::testing::Test {
    WriterFixture() { migrate(pool); }
    ~WriterFixture() override { std::filesystem::remove_all(dir); }

    static Store::NewStage stageOf(int n, std::optional<std::string> author = std::nullopt) {
        const std::string document = "{\"balls\":[{\"px\":\"" + std::to_string(n % 9 + 1) + "\",\"py\":\"" + std::to_string(n) + "\"}]}";
        return {document, sha256Hex(document), std::move(author), std::nullopt, 1700000000000 + n};
    }
    int64_t stagesKept() { return pool.acquire()->query("SELECT COUNT(*) FROM stages").at(0).number(0); }

    std::filesystem::path dir = [] {
        char pattern[] = "/tmp/pomu-writer-test-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern));
    }();
    ConnectionPool pool{std::make_unique<SqliteDatabase>((dir / "stages.db").string())};
    Store store{pool};
};

TEST_F(WriterFixture, EveryStageIsAnsweredOnceAndADocumentTwiceKeepsOneId) {
    constexpr int kThreads = 4, kEach = 150, kDistinct = 400;
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> idsByDocument;
    int answered = 0, created = 0;
    {
        StageWriter writer(store);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    const Store::NewStage stage = stageOf((t * kEach + i) % kDistinct);
                    writer.insert(stage, [&, document = stage.document](const Store::Inserted* kept, std::exception_ptr error) {
                        std::lock_guard lock(mutex);
                        ++answered;
                        ASSERT_FALSE(error);
                        created += kept->inserted;
                        idsByDocument[document].insert(kept->id);
                    });
                }
            });
        for (std::thread& t : threads) t.join();
    }  // the writer keeps all it was handed before it goes
    EXPECT_EQ(answered, kThreads * kEach);
    EXPECT_EQ(created, kDistinct);
    EXPECT_EQ(idsByDocument.size(), size_t(kDistinct));
    for (const auto& [document, ids] : idsByDocument) EXPECT_EQ(ids.size(), 1u) << document;
    EXPECT_EQ(stagesKept(), kDistinct);
}

TEST_F(WriterFixture, AStageTheDatabaseRefusesKeepsNoneOfTheOthersOut) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::promise<bool>> outcomes(4);
    {
        StageWriter writer(store);
        // The first stage's answer holds the writer, so the next three go in one transaction.
        writer.insert(stageOf(0), [&](const Store::Inserted* kept, std::exception_ptr) {
            released.wait();
            outcomes[0].set_value(kept != nullptr);
        });
        writer.insert(stageOf(1), [&](const Store::Inserted* kept, std::exception_ptr) { outcomes[1].set_value(kept != nullptr); });
        // An author who is no player: the database refuses this one.
        writer.insert(stageOf(2, "NOSUCHPLAYER0000"), [&](const Store::Inserted* kept, std::exception_ptr error) {
            outcomes[2].set_value(kept == nullptr && error != nullptr);
        });
        writer.insert(stageOf(3), [&](const Store::Inserted* kept, std::exception_ptr) { outcomes[3].set_value(kept != nullptr); });
        release.set_value();
    }
    for (std::promise<bool>& outcome : outcomes) EXPECT_TRUE(outcome.get_future().get());
    EXPECT_EQ(stagesKept(), 3);
}

}  // namespace
}  // namespace stageserver

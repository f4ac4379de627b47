// Generates the seed data the application bundle carries for a clean install: the catalogue
// store "Storage.sqlite" (with its "-shm" and "-wal" companions) holding the genres and shows
// of a small demo catalogue, written in the application's own store format as the catalogue
// import would write them, and the genre and news documents "cats.json" and "news_tv.json"
// of the same catalogue. The build runs it into the build tree's bundle folder. The posters are
// stored as paths on the server ("/images/posters/<id>.png"): the application resolves them
// against the server it is given, so a clean install connects nowhere else.
//
//     kelmora-seed --out DIR [--shows N] [--seed S]
#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/Category.h"
#include "demo/Catalogue.h"
#include "demo/Documents.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using Foundation::FileManager;

namespace {

struct Options {
    std::string out;
    int shows = 40;
    uint64_t seed = 1;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        const char* value = argv[i + 1];
        char* end = nullptr;
        if (name == "--out" && *value) {
            options.out = value;
            continue;
        }
        unsigned long long number = std::strtoull(value, &end, 10);
        if (!*value || *end)
            return false;
        if (name == "--shows" && number > 0 && number <= 10'000)
            options.shows = int(number);
        else if (name == "--seed")
            options.seed = number;
        else
            return false;
    }
    return argc % 2 == 1 && !options.out.empty();
}

bool fail(const std::string& what, const Foundation::ErrorPtr& error = nullptr)
{
    std::fprintf(stderr, "kelmora-seed: %s%s%s\n", what.c_str(), error ? ": " : "",
                 error ? error->description().c_str() : "");
    return false;
}

// The genres and shows as the catalogue import stores them: every show a TV show (type 1)
// with the integer part of its rating, linked to its genres; the posters as paths.
bool writeStore(const Demo::Catalogue& catalogue, const std::string& path)
{
    auto coordinator = CoreData::PersistentStoreCoordinator::create(CatalogueModel::makeModel());
    Foundation::ErrorPtr error;
    if (!coordinator->addPersistentStore(CoreData::SQLiteStoreType, path, {}, &error))
        return fail("cannot create " + path, error);
    auto context = CoreData::ManagedObjectContext::create(CoreData::ConcurrencyType::Confinement);
    context->setPersistentStoreCoordinator(coordinator);

    std::map<int, std::shared_ptr<Category>> genres;
    for (const auto& [id, name] : catalogue.genres()) {
        auto genre = context->insertNewObject<Category>(Category::EntityName);
        genre->setBackendId(id);
        genre->setTitle(name);
        genres[id] = genre;
    }
    for (const Demo::Catalogue::Show& show : catalogue.shows()) {
        auto artwork = context->insertNewObject<Artwork>(Artwork::EntityName);
        artwork->setBackendId(int32_t(show.id));
        artwork->setActive(show.active ? 1 : 0);
        artwork->setType(1);
        artwork->setPoster(Demo::Documents::posterURL("", show.id));
        artwork->setTitle(show.title);
        artwork->setRating(std::atoi(show.rating.c_str()));
        artwork->setSeasonsCount(show.seasonCount());
        artwork->setHasZeroSeason(show.zeroSeason);
        for (int genreId : show.genreIds)
            if (auto genre = genres.find(genreId); genre != genres.end())
                genre->second->addArtworksObject(artwork);
    }
    if (!context->save(&error))
        return fail("cannot save " + path, error);
    // Closing the store checkpoints its journal into the file.
    for (const auto& store : coordinator->persistentStores())
        coordinator->removePersistentStore(store);
    return true;
}

bool writeFile(const std::string& path, const std::string& contents)
{
    if (Foundation::Data::fromString(contents).writeToFile(path, true))
        return true;
    return fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: kelmora-seed --out DIR [--shows N] [--seed S]\n");
        return 2;
    }
    FileManager& files = FileManager::defaultManager();
    if (!files.createDirectoryAtPath(options.out, true)) {
        fail("cannot create " + options.out);
        return 1;
    }

    Demo::Catalogue catalogue({.seed = options.seed, .showCount = options.shows});
    // Written aside and moved into place, so an interrupted run leaves no half store behind.
    std::string building = Foundation::appendingPathComponent(options.out, ".seed-building");
    if (files.fileExistsAtPath(building))
        files.removeItemAtPath(building);
    if (!files.createDirectoryAtPath(building, true)) {
        fail("cannot create " + building);
        return 1;
    }
    std::string store = Foundation::appendingPathComponent(building, "Storage.sqlite");
    bool written = writeStore(catalogue, store) &&
                   // The store is complete without them; the bundle carries empty companions, which
                   // the store opens as an empty journal.
                   writeFile(store + "-shm", "") && writeFile(store + "-wal", "") &&
                   writeFile(Foundation::appendingPathComponent(building, "cats.json"),
                             Demo::Documents::categories(catalogue)) &&
                   writeFile(Foundation::appendingPathComponent(building, "news_tv.json"),
                             Demo::Documents::news(catalogue, 0));
    if (!written)
        return 1;
    for (const char* name :
         {"Storage.sqlite", "Storage.sqlite-shm", "Storage.sqlite-wal", "cats.json", "news_tv.json"}) {
        std::string destination = Foundation::appendingPathComponent(options.out, name);
        if (files.fileExistsAtPath(destination))
            files.removeItemAtPath(destination);
        if (!files.moveItemAtPath(Foundation::appendingPathComponent(building, name), destination)) {
            fail("cannot move " + destination);
            return 1;
        }
    }
    files.removeItemAtPath(building);
    return 0;
}

#include "app/ModelsParts.h"

#include "app/CleanUpModel.h"
#include "app/DownloadModel.h"
#include "app/MovieFilterModel.h"
#include "app/NewsModel.h"
#include "platform/foundation/ThreadChecker.h"

void ModelsParts::createMovieFilterModel()
{
    Foundation::checkMainThread();
    MovieFilterModel::sharedInstance();
}

void ModelsParts::createDownloadModel()
{
    Foundation::checkMainThread();
    DownloadModel::sharedModel();
}

void ModelsParts::createNewsModel()
{
    Foundation::checkMainThread();
    NewsModel::sharedModel();
}

void ModelsParts::checkCleanUp()
{
    Foundation::checkMainThread();
    CleanUpModel::sharedModel()->checkCleanUp();
}

void ModelsParts::cleanUpNews()
{
    Foundation::checkMainThread();
    NewsModel::sharedModel()->cleanUpNews();
}

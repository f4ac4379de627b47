#include "app/ModelsParts.h"

#include "app/CleanUpModel.h"
#include "app/DownloadModel.h"
#include "app/MovieFilterModel.h"
#include "app/NewsModel.h"

void ModelsParts::createMovieFilterModel()
{
    MovieFilterModel::sharedInstance();
}

void ModelsParts::createDownloadModel()
{
    DownloadModel::sharedModel();
}

void ModelsParts::createNewsModel()
{
    NewsModel::sharedModel();
}

void ModelsParts::checkCleanUp()
{
    CleanUpModel::sharedModel()->checkCleanUp();
}

void ModelsParts::cleanUpNews()
{
    NewsModel::sharedModel()->cleanUpNews();
}

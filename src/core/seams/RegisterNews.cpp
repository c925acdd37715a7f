#include "RegisterNews.h"

RegisterNews& RegisterNews::instance()
{
    static RegisterNews news;
    return news;
}

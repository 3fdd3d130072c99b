/*
 * Maps an HTTP status other than 200 to an UpdateResult; unlisted statuses such as 302 give
 * UPDATE_OTHER_FAILURE.
 */
#include "online/UpdateResult.h"

int updateResultOfStatus(long status)
{
    switch (status) {
    case 204: return UPDATE_NEWEST;
    case 400: return UPDATE_BAD_PARAMETERS;
    case 404: return UPDATE_NOT_FOUND;
    case 500: return UPDATE_SERVER_ERROR;
    case 503: return UPDATE_SERVER_UNAVAILABLE;
    default: return UPDATE_OTHER_FAILURE;
    }
}

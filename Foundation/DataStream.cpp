/*
 * Base stream starts empty and not valid; subclasses set size, validity and error.
 */
#include "DataStream.h"

DataStream::DataStream() : mSize(0), mPosition(0), mValid(false), mError(noErr) {}

DataStream::~DataStream() {}

bool DataStream::dataExists() { return dataSize() != 0; }

bool DataStream::valid() { return mValid; }

UInt32 DataStream::dataSize() { return mSize; }

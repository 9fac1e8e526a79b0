// Release of bitmap, sound and sprite definitions, and the sound's Action.
#include "zelDefined.h"

#include "zelAllocator.h"
#include "zelSequence.h"
#include "zelSystem.h"

#include <cstring>

namespace zel {

// Gives back what each definition holds when it is destroyed: the device's bitmap, the pool copy
// of the sound data, or the sprite's timeline. Playing a sound also goes through here.
DefinedBitmap::~DefinedBitmap()
{
    // A definition may outlive the renderer, in which case there is no device to hand the bitmap
    // to.
    if (RendererDevice* renderer = system_GetRenderer()) renderer->FreeBitmap(m_bitmap);
}

DefinedSound::DefinedSound(int rate, int bits, int channels, int samples, const u8* data, u32 bytes)
    : m_Rate(rate), m_Bits(bits), m_Channel(channels), m_Samples(samples), m_Data(nullptr), m_DataBytes(bytes)
{
    // With no bytes m_Data stays null, which the destructor's deallocate ignores.
    if (bytes) {
        m_Data = static_cast<u8*>(Allocator::instance().allocate(bytes));
        memcpy(m_Data, data, bytes);
    }
}

DefinedSound::~DefinedSound() { Allocator::instance().deallocate(m_Data); }

void DefinedSound::Action()
{
    SoundDevice* device = system_GetSoundDevice();
    if (!device) return;
    // A device sound is made for each playback and released as soon as it has started, so nothing
    // is kept between calls.
    SoundDevice::Sound sound = device->CreateSound(m_Rate, m_Bits, m_Channel, m_Data, m_Samples);
    device->PlaySound(sound);
    device->ReleaseSound(sound);
}

DefinedSprite::~DefinedSprite() { seq_FreeShared(m_sequence); }

}  // namespace zel

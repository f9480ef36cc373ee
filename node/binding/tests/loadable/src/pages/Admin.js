import React from 'react';

export default function Admin() {
  return <section>Admin</section>;
}

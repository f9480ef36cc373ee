import React from 'react';
import * as sc from 'styled-components';

const Column = sc.default.div`
  display: flex;
  flex-direction: column;
  gap: ${(p) => p.gap}px;
`;

export default sc.default(Column)`
  max-width: 800px;
`;
